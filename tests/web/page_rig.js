// What the browser tests share: the built page served on 127.0.0.1,
// Debian's chromium through playwright-core, the stand-in navigator.serial
// on the emulator module, and the command line's run of the same commands
// (cli_reference) to compare with.
//
// Environment (set by ctest): ORVENTA_WEB_DIR the built page,
// ORVENTA_WEB_TOOLS the emulator module and cli_reference, ORVENTA_NODE the
// node that runs cli_reference.
'use strict';

const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const {chromium} = require('playwright-core');

const kWebDir = process.env.ORVENTA_WEB_DIR;
const kTools = process.env.ORVENTA_WEB_TOOLS;
// The controls and menu items the tests and the benchmark use
// (resources/control_ids.h).
const Id = {ok: 1, done: 1, end: 2, cancel: 2, status: 1044, helpFile: 1104, controlSpeed: 1142,
            version: 1145, openUpdate: 1147, read: 1149, write: 1150, com1: 1155,
            startupPower: 1164, readMemory1: 1198, readMemory2: 1199, writeMemory1: 1200,
            writeMemory2: 1201, lockFunctions: 1202, lockRead: 1204, rpmSetup: 1210, rpmRead: 1213,
            logFile: 1227, logRead: 1228, saveSettings: 1300, loadSettings: 1301, devices: 1302,
            devicesCom1: 1311};
const kTypes = {'.html': 'text/html', '.htm': 'text/html', '.js': 'text/javascript',
                '.css': 'text/css', '.wasm': 'application/wasm'};

// The chromium on PATH: users' browsers live in many places.
function ChromiumOnPath() {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (error) {
        // Not here.
      }
    }
  }
  throw new Error('no chromium on PATH');
}

function Serve(root) {
  return new Promise((resolve) => {
    const server = http.createServer((request, response) => {
      const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
      const file = path.join(root, path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
      fs.readFile(file, (error, data) => {
        if (error) {
          response.writeHead(404);
          response.end();
          return;
        }
        response.writeHead(200, {'Content-Type': kTypes[path.extname(file)] ||
                                                 'application/octet-stream'});
        response.end(data);
      });
    });
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

async function Launch() {
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  return chromium.launch({
    executablePath: ChromiumOnPath(),
    // The sandbox cannot run as root; everyone else keeps it.
    chromiumSandbox: !root,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

// The server and the browser of one test file: started before its tests,
// ended after them.
function Bench(hooks) {
  const bench = {};
  hooks.before(async () => {
    bench.server = await Serve(kWebDir);
    bench.browser = await Launch();
  });
  hooks.after(async () => {
    await bench.browser.close();
    bench.server.close();
  });
  return bench;
}

const kStandIn = () =>
  fs.readFileSync(path.join(kTools, 'orventa_web_emulator.js'), 'utf8') + '\n' +
  fs.readFileSync(path.join(__dirname, 'serial_stand_in.js'), 'utf8');

// Runs in the page: see PageRig.State.
function PageState() {
  if (document.querySelector('.orv-box')) return 'box';
  if (!document.getElementById('orv-ended').hidden) return 'ended';
  return globalThis.OrventaUi && OrventaUi.waiting() ? 'command' : null;
}

class PageRig {
  // cable: {usbCallMs, controller, failOpen}; null: no stand-in at all;
  // 'none': a browser without Web Serial.
  static async Open(browser, server, cable, query = '') {
    const rig = new PageRig();
    rig.context = await browser.newContext({viewport: {width: 1100, height: 760}});
    if (cable === 'none') {
      await rig.context.addInitScript({content: 'delete Navigator.prototype.serial;'});
    } else if (cable) {
      await rig.context.addInitScript(
          {content: 'globalThis.orventaStandInConfig = ' + JSON.stringify(cable) + ';'});
      await rig.context.addInitScript({content: kStandIn()});
    }
    rig.page = await rig.context.newPage();
    rig.errors = [];
    rig.page.on('pageerror', (error) => rig.errors.push(error.message));
    rig.url = 'http://127.0.0.1:' + server.address().port + '/index.html' + query;
    await rig.page.goto(rig.url);
    await rig.Settle();
    return rig;
  }

  // A user who connected the cable to COM1 before: the page's second start,
  // with the grant and the mapping kept by the browser. `setupFile` holds
  // the dediriv.cfg the first start left.
  static async ReturningUser(browser, server, usbCallMs) {
    const rig = await PageRig.Open(browser, server, {usbCallMs});
    await rig.Connect('COM1', usbCallMs === 0);
    await rig.Menu(Id.com1);  // Port > COM1, kept by End in dediriv.cfg
    await rig.Settle();
    await rig.Click(Id.end);
    if (await rig.Settle() !== 'ended') throw new Error('the page did not end');
    const setupFile = await rig.page.evaluate(async () => {
      await OrventaPage.persisted;
      return Array.from(Module.FS.readFile('/home/web_user/dediriv.cfg'));
    });
    await rig.page.reload();
    if (await rig.Settle() !== 'command') throw new Error('the page did not start again');
    rig.setupFile = Buffer.from(setupFile);
    return rig;
  }

  async Close() {
    await this.context.close();
  }

  // What the page shows now: 'box', 'command' (the program waits for the
  // user), 'ended', or null while the program runs.
  State() {
    return this.page.evaluate(PageState);
  }

  // Waits until the program waits for a command (or has ended), answering
  // every message box with its default button as the command line's --yes
  // does.
  async Settle(timeout = 300000) {
    for (;;) {
      const handle = await this.page.waitForFunction(PageState, null, {timeout, polling: 20});
      const state = await handle.jsonValue();
      if (state !== 'box') return state;
      await this.page.click('.orv-box .orv-default');
    }
  }

  // A control of the topmost window by its id.
  Control(id) {
    return this.page.locator('.orv-window.orv-active [data-id="' + id + '"]');
  }

  async Click(id) {
    await this.Control(id).locator('xpath=self::button|self::*//input').first().click();
  }

  async Type(id, text) {
    await this.Control(id).fill(text);
  }

  // A menu item (or a command on the bar) of the topmost window.
  async Menu(id) {
    await this.page.evaluate((item) => OrventaUi.OpenMenuOf(item), id);
    await this.page.click('.orv-window.orv-active .orv-menu-item[data-id="' + id + '"], ' +
                          '.orv-window.orv-active .orv-menu-title[data-command="' + id + '"]');
  }

  async Connect(com, everyPort) {
    await this.page.selectOption('#orv-connect-com', com);
    await this.page.setChecked('#orv-every-port', !!everyPort);
    await this.page.click('#orv-connect');
    await this.page.waitForFunction((name) => OrventaPorts.Described().some(
        (e) => e.com === name && e.present), com);
  }

  // Message boxes since the page started, as the command line's run lists them.
  Transcript() {
    return this.page.evaluate(() => OrventaUi.transcript.slice());
  }

  Trace() {
    return this.page.evaluate(() => orventaStandIn.trace());
  }

  EmulatedMs() {
    return this.page.evaluate(() => performance.now());
  }
}

// The command line's run of `args` on a fresh emulator behind the cable
// (usbCallMs as in the stand-in), in a start directory holding `files`.
function CliReference(usbCallMs, controllerFile, files, args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orventa-web-'));
  try {
    for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
    const output = execFileSync(process.env.ORVENTA_NODE || process.execPath,
        ['--no-experimental-fetch', path.join(kTools, 'cli_reference.js'), dir, String(usbCallMs),
         controllerFile || '-', '--', ...args.map((a) => a.replace('{dir}', dir))],
        {encoding: 'utf8', maxBuffer: 256 << 20});
    return JSON.parse(output);
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

module.exports = {Bench, Launch, Serve, PageRig, CliReference, Id, kWebDir};
