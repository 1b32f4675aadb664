// The templates as the page draws them, in the demo: no two controls
// overlap, no caption is cut off, and every window fits the page. With
// ORVENTA_SCREENSHOT_DIR set, the windows are saved there for the docs.
'use strict';

const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const {Bench, PageRig, Id} = require('./page_rig');

const bench = Bench({before, after});

// Controls of the topmost window that overlap, and captions cut off.
function LayoutFaults() {
  const w = document.querySelector('.orv-window.orv-active');
  const shown = Array.from(w.querySelectorAll('.orv-client > .orv-control'))
                    .filter((c) => c.offsetParent !== null);
  const faults = [];
  const name = (c) => (c.dataset.id || '') + ' "' + c.textContent.trim() + '"';
  const boxes = shown.filter((c) => !c.classList.contains('orv-group'))
                    .map((c) => ({c, r: c.getBoundingClientRect()}));
  for (let i = 0; i < boxes.length; ++i) {
    for (let j = i + 1; j < boxes.length; ++j) {
      const a = boxes[i].r;
      const b = boxes[j].r;
      if (a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 &&
          b.top < a.bottom - 0.5) {
        faults.push('overlap: ' + name(boxes[i].c) + ' and ' + name(boxes[j].c));
      }
    }
  }
  const captions = w.querySelectorAll('.orv-label, .orv-button, .orv-check, .orv-radio, legend, ' +
                                      '.orv-caption');
  for (const caption of captions) {
    if (caption.offsetParent === null || !caption.textContent.trim()) continue;
    if (caption.scrollWidth > caption.clientWidth + 1 ||
        caption.scrollHeight > caption.clientHeight + 1) {
      faults.push('cut off: ' + name(caption));
    }
  }
  const frame = w.getBoundingClientRect();
  if (frame.right > innerWidth || frame.bottom > innerHeight) faults.push('off the page');
  return faults;
}

async function Check(rig, picture) {
  assert.deepEqual(await rig.page.evaluate(LayoutFaults), []);
  if (process.env.ORVENTA_SCREENSHOT_DIR && picture) {
    await rig.page.locator('.orv-window.orv-active').screenshot(
        {path: path.join(process.env.ORVENTA_SCREENSHOT_DIR, picture)});
  }
}

async function Dialog(rig, open, close, picture) {
  await open();
  assert.equal(await rig.Settle(), 'command');
  await Check(rig, picture);
  await rig.Click(close);
  assert.equal(await rig.Settle(), 'command');
}

test('every template keeps its controls apart and its captions whole', async () => {
  const rig = await PageRig.Open(bench.browser, bench.server, null, '?demo');
  try {
    await Check(rig, null);
    await rig.Click(Id.read);
    assert.equal(await rig.Settle(), 'command');
    await Check(rig, 'web-main-window.png');
    await Dialog(rig, () => rig.Menu(Id.lockFunctions), Id.end, 'web-lock-dialog.png');
    await Dialog(rig, () => rig.Menu(Id.logFile), Id.ok, 'web-log-dialog.png');
    await Dialog(rig, () => rig.Click(Id.rpmSetup), Id.ok, 'web-rpm-dialog.png');
    await Dialog(rig, () => rig.Menu(Id.devices), Id.cancel, 'web-devices-dialog.png');
    // The guide opens inside the page, over the windows, and closes again.
    await rig.Menu(Id.helpFile);
    const guide = rig.page.frameLocator('.orv-document-frame');
    await guide.locator('body').waitFor();
    assert.match(await guide.locator('body').innerText(), /ORVENTA/);
    await rig.page.click('.orv-document .orv-close');
    assert.equal(await rig.Settle(), 'command');
    assert.deepEqual(rig.errors, []);
  } finally {
    await rig.Close();
  }
});

test('the menu bar works from the keyboard', async () => {
  const rig = await PageRig.Open(bench.browser, bench.server, null, '?demo');
  try {
    await rig.page.keyboard.press('F10');
    for (let i = 0; i < 4; ++i) await rig.page.keyboard.press('ArrowRight');
    assert.equal(await rig.page.textContent('.orv-menu-title.orv-open'), 'Help');
    // From Help File down to About...: the grayed Internet Servicepage is
    // passed by.
    await rig.page.keyboard.press('ArrowDown');
    await rig.page.keyboard.press('Enter');
    await rig.page.waitForSelector('.orv-box');
    assert.equal(await rig.page.textContent('.orv-box .orv-caption'), 'ORVENTA-PC Setup');
    await rig.page.keyboard.press('Enter');
    assert.equal(await rig.Settle(), 'command');
    await rig.page.keyboard.press('F10');
    await rig.page.keyboard.press('Escape');
    assert.equal(await rig.page.locator('.orv-menu-title.orv-open').count(), 0);
  } finally {
    await rig.Close();
  }
});

test('a browser without Web Serial says so and runs the demo', async () => {
  const rig = await PageRig.Open(bench.browser, bench.server, 'none', '?demo');
  try {
    assert.match(await rig.page.textContent('#orv-notes'), /This browser has no Web Serial.*demo/);
    assert.equal(await rig.page.isDisabled('#orv-connect'), true);
    await rig.Click(Id.read);
    assert.equal(await rig.Settle(), 'command');
    assert.equal((await rig.Control(Id.status).inputValue()).trim(), 'OK');
  } finally {
    await rig.Close();
  }
});
