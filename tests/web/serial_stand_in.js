// A stand-in for navigator.serial, put into the page before its own
// scripts (a page init script, after the emulator module's script): one
// port that drives the emulated adapter and controller (emulator_module.cpp)
// as a mainboard UART or as a CH340 cable, and the emulator's virtual clock
// as the page's clock: performance.now() reads it, and the page's sleeps
// (globalThis.orventaSleepUntil) move it on at once.
//
// globalThis.orventaStandInConfig, set by an init script before this one:
//   usbCallMs    0: a mainboard UART (no USB ids); N: a CH340 cable, N ms a call
//   controller   a controller file's JSON text; '' the default controller
//   failOpen     the port refuses to open
//   usbVendorId  the cable's maker, instead of WCH's (CH340)
//   windows      the browser says it runs on Windows
// globalThis.orventaStandIn then gives the tests the trace and the faults.
'use strict';

(() => {
  const config = Object.assign({usbCallMs: 0, controller: '', failOpen: false,
                                usbVendorId: 0x1a86, windows: false},
                               globalThis.orventaStandInConfig || {});
  if (config.windows) {
    Object.defineProperty(Navigator.prototype, 'userAgentData',
                          {get: () => ({platform: 'Windows'}), configurable: true});
  }
  const RealChannel = MessageChannel;
  let emu = null;
  const ready = OrventaEmulator().then((m) => {
    emu = {
      start: m.cwrap('emu_start', 'number', ['string', 'number']),
      open: m.cwrap('emu_open', 'number', []),
      close: m.cwrap('emu_close', null, []),
      setSignals: m.cwrap('emu_set_signals', 'number', ['number', 'number', 'number']),
      getSignals: m.cwrap('emu_get_signals', 'number', []),
      now: m.cwrap('emu_now_ms', 'number', []),
      sleepUntil: m.cwrap('emu_sleep_until_ms', null, ['number']),
      trace: m.cwrap('emu_trace', 'string', []),
      clearTrace: m.cwrap('emu_clear_trace', null, []),
    };
    if (!emu.start(config.controller, config.usbCallMs)) throw new Error('controller refused');
  });

  // The page's clock.
  performance.now = () => (emu ? emu.now() : 0);
  const channel = new RealChannel();
  const waiting = [];
  channel.port1.onmessage = () => waiting.shift()();
  const nextTask = () => new Promise((resolve) => {
    waiting.push(resolve);
    channel.port2.postMessage(0);
  });
  globalThis.orventaSleepUntil = (deadlineMs) => ready.then(() => {
    emu.sleepUntil(deadlineMs);
    return nextTask();
  });

  const serial = new EventTarget();
  let calls = 0;
  const signalsLog = [];  // every setSignals() argument, in order
  let pullAt = Infinity;
  let holdAt = Infinity;
  let gate = null;  // {promise, open}: the held call waits for it
  let pulled = false;
  const lost = () => new DOMException('The device has been lost.', 'NetworkError');
  const Keep = (value) => (value === undefined ? -1 : value ? 1 : 0);

  class StandInPort extends EventTarget {
    constructor(info) {
      super();
      this.info = info;
      this.opened = false;
    }
    getInfo() { return Object.assign({}, this.info); }
    get readable() { return null; }
    get writable() { return null; }
    async open(options) {
      await ready;
      if (!options || !options.baudRate) throw new TypeError('baudRate is required');
      if (pulled || config.failOpen) throw new DOMException('Failed to open serial port.', 'NetworkError');
      if (this.opened) throw new DOMException('The port is already open.', 'InvalidStateError');
      emu.open();
      this.opened = true;
    }
    async close() {
      if (!this.opened) throw new DOMException('The port is already closed.', 'InvalidStateError');
      this.opened = false;
      if (!pulled) emu.close();
    }
    async setSignals(signals) {
      if (!this.opened) throw new DOMException('The port is closed.', 'InvalidStateError');
      if (++calls > pullAt) Pull();
      if (calls > holdAt) {
        holdAt = Infinity;
        let open;
        gate = {promise: new Promise((resolve) => { open = resolve; }), open};
        await gate.promise;
        gate = null;
      }
      signalsLog.push(Object.assign({}, signals));
      if (pulled) throw lost();
      emu.setSignals(Keep(signals.dataTerminalReady), Keep(signals.requestToSend),
                     Keep(signals.break));
    }
    async getSignals() {
      if (!this.opened) throw new DOMException('The port is closed.', 'InvalidStateError');
      if (pulled) throw lost();
      const bits = emu.getSignals();
      return {clearToSend: (bits & 1) !== 0, dataSetReady: (bits & 2) !== 0,
              dataCarrierDetect: false, ringIndicator: false};
    }
  }

  const port = new StandInPort(config.usbCallMs > 0
                                   ? {usbVendorId: config.usbVendorId, usbProductId: 0x7523} : {});
  // The browser remembers a grant across reloads of the page.
  const kGrant = 'orventa-stand-in-granted';
  let granted = sessionStorage.getItem(kGrant) ? [port] : [];

  function Pull() {
    if (pulled) return;
    pulled = true;
    granted = [];
    sessionStorage.removeItem(kGrant);
    const event = new Event('disconnect', {bubbles: true});
    port.dispatchEvent(event);
    serial.dispatchEvent(new Event('disconnect'));
  }

  serial.getPorts = async () => granted.slice();
  serial.requestPort = async (options) => {
    const filters = (options && options.filters) || [];
    const info = port.getInfo();
    const matches = !filters.length || filters.some((f) => f.usbVendorId === info.usbVendorId &&
        (f.usbProductId === undefined || f.usbProductId === info.usbProductId));
    if (!matches || pulled) throw new DOMException('No port selected by the user.', 'NotFoundError');
    granted = [port];
    sessionStorage.setItem(kGrant, '1');
    return port;
  };
  Object.defineProperty(Navigator.prototype, 'serial', {get: () => serial, configurable: true});

  globalThis.orventaStandIn = {
    ready,
    trace: () => JSON.parse(emu.trace()),
    clearTrace: () => emu.clearTrace(),
    // The cable is pulled out at the line call after `count` more.
    pullAfter: (count) => { pullAt = calls + count; },
    // The line call after `count` more waits until release(): the command
    // is held in the middle.
    holdAfter: (count) => { holdAt = calls + count; },
    held: () => gate !== null,
    release: () => gate && gate.open(),
    calls: () => calls,
    signalsLog: () => signalsLog.slice(),
  };
})();
