// The web page's figures, in Debian's chromium (as the browser tests run
// it), each against the program it must keep up with, in one run:
//   - page load to the main window, served on 127.0.0.1 with a warm cache
//     (goal <= 300 ms), and the program's size gzipped (goal <= 350 KB);
//   - a Read in the demo (the emulator in the page, on the system clock)
//     against the command line's on the same emulator;
//   - Read, Write and an 8 KB update through the stand-in CH340 cable at
//     1 ms per line call, on the virtual clock, against the command line's
//     lean figures for the same cable (goal <= 1.1).
//
//   cmake --preset web && cmake --build --preset web
//   ORVENTA_WEB_DIR=build-web/web ORVENTA_WEB_TOOLS=build-web/tests/web \
//     node bench/web_bench.js [--orventa build-ci/orventa]
'use strict';

const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const {Launch, Serve, PageRig, CliReference, Id, kWebDir} = require('../tests/web/page_rig');

const kRuns = 5;
const Median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];

// The demo started kRuns times with a warm cache: each start's load to the
// main window, and its first Read (it restarts the controller), as the
// command line's run makes it.
async function DemoStarts(browser, server) {
  const rig = await PageRig.Open(browser, server, null, '?demo');
  const load = [];
  const read = [];
  for (let i = 0; i < kRuns; ++i) {
    await rig.page.reload();
    await rig.Settle();
    load.push(await rig.page.evaluate(() => OrventaUi.firstShownAt));
    const start = Date.now();
    await rig.Click(Id.read);
    await rig.Settle();
    read.push(Date.now() - start);
  }
  await rig.Close();
  return {load, read};
}

function NativeRead(orventa) {
  const times = [];
  for (let i = 0; i < kRuns; ++i) {
    const start = Date.now();
    execFileSync(orventa, ['--simulate', 'default', 'read']);
    times.push(Date.now() - start);
  }
  return times;
}

// An 8 KB image packed for the default controller, as the benchmarks pack it.
function UpdateFile(dir) {
  const image = Buffer.alloc(8192);
  for (let i = 0; i < image.length; ++i) image[i] = (i * 37 + 5) & 0xff;
  fs.writeFileSync(path.join(dir, 'image.bin'), image);
  CliReference(0, null, {}, ['pack', path.join(dir, 'image.bin'), '--version', '2005',
                             '--version2', '2105', '--scramble', '0x21', '--output-dir', dir]);
  return path.join(dir, fs.readdirSync(dir).find((f) => f.endsWith('.upd')));
}

// A whole run of the program through the stand-in CH340 cable, start,
// command and End; its emulated time in ms, and the setup file it started
// with.
async function OnTheCable(browser, server, run) {
  const rig = await PageRig.ReturningUser(browser, server, 1);
  const started = Date.now();
  const calls = await rig.page.evaluate(() => orventaStandIn.calls());
  await run(rig);
  await rig.Settle(3600000);
  const wallUsPerCall = (Date.now() - started) * 1000 /
                        ((await rig.page.evaluate(() => orventaStandIn.calls())) - calls);
  await rig.Click(Id.end);
  await rig.Settle();
  const ms = await rig.EmulatedMs();
  await rig.Close();
  return {ms, setupFile: rig.setupFile, wallUsPerCall};
}

async function main() {
  const orventa = process.argv.includes('--orventa')
                      ? process.argv[process.argv.indexOf('--orventa') + 1] : 'build-ci/orventa';
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orventa-bench-'));
  const server = await Serve(kWebDir);
  const browser = await Launch();
  try {
    const wasm = fs.readFileSync(path.join(kWebDir, 'orventa-web.wasm'));
    const gzipped = zlib.gzipSync(wasm, {level: 9}).length;
    console.log('program: ' + (wasm.length / 1024).toFixed(0) + ' KB, gzipped ' +
                (gzipped / 1024).toFixed(0) + ' KB (goal <= 350 KB)');
    const starts = await DemoStarts(browser, server);
    const load = starts.load;
    console.log('load to main window, warm cache: median ' + Median(load).toFixed(0) + ' ms of ' +
                load.map((t) => t.toFixed(0)).join(', ') + ' (goal <= 300 ms)');
    const demo = Median(starts.read);
    if (fs.existsSync(orventa)) {
      const native = Median(NativeRead(orventa));
      console.log('demo Read: page ' + demo + ' ms, command line (its whole run) ' + native +
                  ' ms, ratio ' + (demo / native).toFixed(2));
    } else {
      console.log('demo Read: page ' + demo + ' ms (no ' + orventa + ' to compare with)');
    }
    const update = UpdateFile(dir);
    const cases = [
      {name: 'Read', cli: ['read'], run: (rig) => rig.Click(Id.read)},
      {name: 'Write', cli: ['write', '--set', 'control_speed=12'],
       run: async (rig) => {
         await rig.Click(Id.read);
         await rig.Settle();
         await rig.Type(Id.controlSpeed, '12');
         await rig.Click(Id.write);
       }},
      {name: '8 KB update', cli: ['update', update, '--yes'],
       run: async (rig) => {
         const chooser = rig.page.waitForEvent('filechooser');
         await rig.Menu(Id.openUpdate);
         await (await chooser).setFiles(update);
       }},
    ];
    for (const c of cases) {
      const page = await OnTheCable(browser, server, c.run);
      const cli = CliReference(1, null, {'dediriv.cfg': page.setupFile}, c.cli);
      console.log(c.name + ' on the CH340 stand-in at 1 ms a call (whole run): page ' +
                  (page.ms / 1000).toFixed(2) + ' s, command line ' +
                  (cli.emulated_ms / 1000).toFixed(2) + ' s, ratio ' +
                  (page.ms / cli.emulated_ms).toFixed(3) + ' (goal <= 1.1); the page\'s own ' +
                  'time per line call ' + page.wallUsPerCall.toFixed(0) + ' us');
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
