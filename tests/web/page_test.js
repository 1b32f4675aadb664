// The page in Debian's chromium against the emulator behind the stand-in
// navigator.serial, on the virtual clock: each command gives the same
// message boxes and the same wire traffic as the command line's run of it;
// a port that does not open and a cable pulled mid-command fail loudly; a
// click while a command runs is dropped; the rendered templates keep their
// captions whole and their controls apart.
//
//   node --test tests/web/page_test.js      (ctest --preset web runs it)
'use strict';

const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {Bench, PageRig, CliReference, Id} = require('./page_rig');

// The cables; the command line drives a mainboard port natively unless told
// to drive it as every browser port is driven.
const kUart = {usbCallMs: 0, cli: ['--line-backend', 'lean-tty', '--status-settle-us', '0']};
const kCh340 = {usbCallMs: 1, cli: []};
// A small update file for the default controller (VersionWord 0x2105).
const kUpdateName = 'V2105_2105.upd';
const kUpdate = '0000:00C0\n0001:0012\n0040:0034\n';

const bench = Bench({before, after});
const updateDir = fs.mkdtempSync(path.join(os.tmpdir(), 'orventa-upd-'));
fs.writeFileSync(path.join(updateDir, kUpdateName), kUpdate);
after(() => fs.rmSync(updateDir, {recursive: true, force: true}));

const ReturningUser = (cable) => PageRig.ReturningUser(bench.browser, bench.server, cable.usbCallMs);

async function Read(rig) {
  await rig.Click(Id.read);
  await rig.Settle();
}

// A dialog's own read: a Read, then the dialog `open` opens, its Read
// button, and the button that closes it.
const DialogRead = (open, readButton, closeButton) => async (rig) => {
  await Read(rig);
  await open(rig);
  await rig.Settle();
  await rig.Click(readButton);
  await rig.Settle();
  await rig.Click(closeButton);
};

// What the user does in the page, and the command line's arguments for it.
const kCommands = [
  {name: 'Read', cli: ['read'], page: Read},
  {name: 'Write', cli: ['write', '--set', 'control_speed=12'],
   page: async (rig) => {
     await Read(rig);
     await rig.Type(Id.controlSpeed, '12');
     await rig.Click(Id.write);
   }},
  {name: 'model memory 1 write', cli: ['write', '--memory', '1', '--set', 'startup_power=25'],
   page: async (rig) => {
     await Read(rig);
     await rig.Type(Id.startupPower, '25');
     await rig.Menu(Id.writeMemory1);
   }},
  {name: 'model memory 2 read', cli: ['read', '--memory', '2'],
   page: (rig) => rig.Menu(Id.readMemory2)},
  {name: 'update', cli: ['update', '{dir}/' + kUpdateName, '--yes'], files: {[kUpdateName]: kUpdate},
   page: async (rig) => {
     const chooser = rig.page.waitForEvent('filechooser');
     await rig.Menu(Id.openUpdate);
     await (await chooser).setFiles(path.join(updateDir, kUpdateName));
   }},
  {name: 'Lock', cli: ['lock'],
   page: DialogRead((rig) => rig.Menu(Id.lockFunctions), Id.lockRead, Id.end)},
  {name: 'Log', cli: ['log'], page: DialogRead((rig) => rig.Menu(Id.logFile), Id.logRead, Id.done)},
  {name: 'RPM', cli: ['rpm'],
   page: DialogRead((rig) => rig.Click(Id.rpmSetup), Id.rpmRead, Id.done)},
];

// Boxes as both sides list them.
const Boxes = (boxes) => boxes.map((b) => [b.caption, b.text, b.detail || '']);

async function SameAsCommandLine(cable, command) {
  const rig = await ReturningUser(cable);
  try {
    await command.page(rig);
    assert.equal(await rig.Settle(), 'command');
    await rig.Click(Id.end);
    assert.equal(await rig.Settle(), 'ended');
    const reference = CliReference(cable.usbCallMs, null,
                                   Object.assign({'dediriv.cfg': rig.setupFile}, command.files),
                                   [...cable.cli, ...command.cli]);
    assert.deepEqual(Boxes(await rig.Transcript()), Boxes(reference.boxes), reference.err);
    const trace = await rig.Trace();
    assert.deepEqual(trace.commands, reference.trace.commands);
    assert.deepEqual(trace.bytes, reference.trace.bytes);
    assert.equal(trace.lines.length, reference.trace.lines.length);
    assert.deepEqual(trace.lines, reference.trace.lines);
    assert.deepEqual(rig.errors, []);
  } finally {
    await rig.Close();
  }
}

for (const command of kCommands) {
  test(command.name + ' on a CH340 cable: the command line\'s boxes and wire', () =>
    SameAsCommandLine(kCh340, command));
}
test('Read on a mainboard UART: the command line\'s boxes and wire', () =>
  SameAsCommandLine(kUart, kCommands[0]));

test('a port that does not open is named in the failure box', async () => {
  const rig = await PageRig.Open(bench.browser, bench.server, {usbCallMs: 1, failOpen: true});
  try {
    await rig.Connect('COM1', false);
    await rig.page.evaluate(() => { OrventaUi.transcript.length = 0; });
    await rig.Menu(Id.com1);
    await rig.Settle();
    const boxes = await rig.Transcript();
    assert.equal(boxes.length, 1, JSON.stringify(boxes));
    assert.equal(boxes[0].text, 'COM-Init-Error!');
    assert.match(boxes[0].detail, /CH340\/CH341 cable .* did not open \(NetworkError/);
  } finally {
    await rig.Close();
  }
});

test('a cable pulled out during a Read fails loudly and reports nothing done', async () => {
  const rig = await ReturningUser(kCh340);
  try {
    await rig.page.evaluate(() => {
      OrventaUi.transcript.length = 0;
      orventaStandIn.pullAfter(300);
    });
    await Read(rig);
    const boxes = await rig.Transcript();
    assert.equal(boxes.length, 1, JSON.stringify(boxes));
    assert.equal(boxes[0].text, 'no connection!');
    assert.match(boxes[0].detail, /is gone \(NetworkError.*pulled out/);
    assert.notEqual((await rig.Control(Id.status).inputValue()).trim(), 'OK');
    assert.equal(await rig.Control(Id.version).inputValue(), '');
    assert.equal(await rig.Control(Id.write).isDisabled(), true);
    // The next command finds the cable gone, and says so.
    await rig.page.evaluate(() => { OrventaUi.transcript.length = 0; });
    await Read(rig);
    assert.match(JSON.stringify(await rig.Transcript()), /not there now/);
  } finally {
    await rig.Close();
  }
});

test('a click while a command runs is dropped', async () => {
  const rig = await ReturningUser(kCh340);
  try {
    const write = await rig.Control(Id.write).boundingBox();
    const end = await rig.Control(Id.end).boundingBox();
    await rig.page.evaluate(() => orventaStandIn.holdAfter(500));
    await rig.Click(Id.read);
    await rig.page.waitForFunction(() => orventaStandIn.held());
    assert.equal(await rig.State(), null);
    for (const box of [write, end]) {
      await rig.page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    }
    await rig.page.keyboard.press('Escape');
    await rig.page.evaluate(() => orventaStandIn.release());
    assert.equal(await rig.Settle(), 'command');
    await rig.Click(Id.end);
    assert.equal(await rig.Settle(), 'ended');
    const reference = CliReference(1, null, {'dediriv.cfg': rig.setupFile}, ['read']);
    assert.deepEqual((await rig.Trace()).commands, reference.trace.commands);
    assert.deepEqual(Boxes(await rig.Transcript()), Boxes(reference.boxes));
  } finally {
    await rig.Close();
  }
});

test('on Windows a CDC-ACM cable gets each clock change followed by a DTR call', async () => {
  const rig = await PageRig.Open(bench.browser, bench.server,
                                 {usbCallMs: 1, usbVendorId: 0x2341, windows: true});
  try {
    await rig.Connect('COM1', true);
    await rig.Menu(Id.com1);
    await rig.Settle();
    await rig.page.evaluate(() => orventaStandIn.clearTrace());
    await Read(rig);
    const calls = await rig.page.evaluate(() => orventaStandIn.signalsLog());
    let rtsChanges = 0;
    for (let i = 0; i < calls.length; ++i) {
      if (!('requestToSend' in calls[i])) continue;
      ++rtsChanges;
      assert.deepEqual(Object.keys(calls[i + 1] || {}), ['dataTerminalReady'], 'call ' + i);
    }
    assert.ok(rtsChanges > 1000, rtsChanges + ' clock changes');
    const reference = CliReference(1, null, {'dediriv.cfg': 'COM1'}, ['--port', 'COM1', 'read']);
    const trace = await rig.Trace();
    const read = reference.trace.commands.slice(-trace.commands.length);
    assert.deepEqual(trace.commands, read);
    assert.equal((await rig.Control(Id.status).inputValue()).trim(), 'OK');
  } finally {
    await rig.Close();
  }
});

test('Save Settings As... offers the form as a download, as read --json prints it; Load Settings... takes it back', async () => {
  const rig = await ReturningUser(kCh340);
  try {
    await Read(rig);
    await rig.Menu(Id.saveSettings);
    await rig.page.waitForSelector('.orv-box .orv-file-name');
    await rig.page.fill('.orv-box .orv-file-name', 'glider.json');
    const download = rig.page.waitForEvent('download');
    await rig.page.click('.orv-box .orv-default');
    const saved = await download;
    assert.equal(saved.suggestedFilename(), 'glider.json');
    const file = path.join(updateDir, 'glider.json');
    await saved.saveAs(file);
    const reference = CliReference(1, null, {'dediriv.cfg': rig.setupFile}, ['read', '--json']);
    assert.deepEqual(JSON.parse(fs.readFileSync(file, 'utf8')), JSON.parse(reference.out));
    // Load Settings... takes it back from the browser's file picker.
    const speed = (await rig.Control(Id.controlSpeed).inputValue()).trim();
    await rig.Type(Id.controlSpeed, '33');
    const chooser = rig.page.waitForEvent('filechooser');
    await rig.Menu(Id.loadSettings);
    await (await chooser).setFiles(file);
    assert.equal(await rig.Settle(), 'command');
    assert.equal((await rig.Control(Id.controlSpeed).inputValue()).trim(), speed);
    // The Devices dialog lists the granted cable, mapped to COM1.
    await rig.Menu(Id.devices);
    await rig.Settle();
    assert.match(await rig.Control(Id.devicesCom1).locator('input').inputValue(),
                 /^\/web-serial\/1a86:7523 .*CH340\/CH341 cable/);
    await rig.Click(Id.cancel);
  } finally {
    await rig.Close();
  }
});
