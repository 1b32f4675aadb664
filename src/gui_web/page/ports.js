// The Web Serial ports the user granted the page, as the program reaches
// them (Module.webSerial, see platform/web_serial_library.js).
//
// Each granted port is named like a device path, by its USB ids:
// "/web-serial/1a86:7523", "/web-serial/1a86:7523/2" for the second such
// port, "/web-serial/port" for one that is no USB device. "Connect
// adapter…" asks the browser for a port (the USB-serial cable makers as the
// chooser's filter, unless every port is asked for) and maps the COM name
// to it in the user's ports.conf, which the program reads at each open and
// the Devices dialog edits. Granted ports come back after a reload through
// getPorts(); a pulled cable disappears from the list, and a command on it
// fails.
'use strict';

(function () {
  const kVendors = [
    {usbVendorId: 0x1a86, chip: 'CH340/CH341'},
    {usbVendorId: 0x067b, chip: 'PL2303'},
    {usbVendorId: 0x10c4, chip: 'CP210x'},
    {usbVendorId: 0x0403, chip: 'FTDI'},
  ];
  const kConfig = '/home/web_user/.config/orventa/ports.conf';

  let granted = [];  // {port, path, vendor, product}
  const closing = new Map();  // port -> promise of its close
  const listeners = [];

  const Hex4 = (n) => n.toString(16).padStart(4, '0');

  function Chip(vendor) {
    const known = kVendors.find((v) => v.usbVendorId === vendor);
    return known ? known.chip : 'USB serial';
  }

  function Named(ports) {
    const seen = new Map();
    return ports.map((port) => {
      const info = port.getInfo();
      const usb = info.usbVendorId !== undefined;
      const base = usb ? '/web-serial/' + Hex4(info.usbVendorId) + ':' + Hex4(info.usbProductId)
                       : '/web-serial/port';
      const count = (seen.get(base) || 0) + 1;
      seen.set(base, count);
      return {port, path: count === 1 ? base : base + '/' + count,
              vendor: usb ? info.usbVendorId : -1, product: usb ? info.usbProductId : -1};
    });
  }

  function Label(entry) {
    if (!entry) return 'the adapter';
    if (entry.vendor < 0) return 'serial port ' + entry.path;
    return Chip(entry.vendor) + ' cable ' + entry.path;
  }

  async function Refresh() {
    granted = Named(await navigator.serial.getPorts());
    listeners.forEach((listener) => listener());
  }

  function FS() {
    return Module['FS'];
  }

  // The COM names mapped in ports.conf, as {COM1: path}.
  function Mapping() {
    const mapping = {};
    try {
      for (const line of FS().readFile(kConfig, {encoding: 'utf8'}).split('\n')) {
        const found = /^\s*(COM[1-8])\s*=\s*(\S.*?)\s*$/i.exec(line);
        if (found) mapping[found[1].toUpperCase()] = found[2];
      }
    } catch (error) {
      // No file yet: nothing is mapped.
    }
    return mapping;
  }

  function MapCom(com, path) {
    const fs = FS();
    let lines = [];
    try {
      lines = fs.readFile(kConfig, {encoding: 'utf8'}).split('\n').filter((l) => l !== '');
    } catch (error) {
      lines = ['# COM names mapped to the serial ports this page may use'];
      const folders = kConfig.split('/').slice(1, -1);
      let at = '';
      for (const folder of folders) {
        at += '/' + folder;
        if (!fs.analyzePath(at).exists) fs.mkdir(at);
      }
    }
    const kept = lines.filter((l) => !new RegExp('^\\s*' + com + '\\s*=', 'i').test(l));
    kept.push(com + '=' + path);
    fs.writeFile(kConfig, kept.join('\n') + '\n');
    if (Module['onIdle']) Module['onIdle']();
  }

  const keeper = {
    list() {
      return granted.map((g) => ({path: g.path, vendor: g.vendor, product: g.product,
                                  label: Label(g)}));
    },
    portAt(path) {
      const entry = granted.find((g) => g.path === path);
      return entry ? entry.port : null;
    },
    whyNone(com, path) {
      if (!path) {
        return 'No adapter is connected to ' + com + ' in this page: choose ' + com +
               ' beside "Connect adapter…" above the window and pick the cable.';
      }
      return 'The port ' + com + ' is mapped to (' + path + ') is not there now: plug the ' +
             'cable in, or connect it again with "Connect adapter…".';
    },
    label(port) {
      return Label(granted.find((g) => g.port === port));
    },
    async open(port) {
      if (closing.has(port)) await closing.get(port);
      // The line settings do not matter: only the modem lines are used.
      await port.open({baudRate: 9600});
    },
    close(port) {
      const done = port.close().catch(() => {}).then(() => closing.delete(port));
      closing.set(port, done);
    },
  };

  globalThis.OrventaPorts = {
    supported: () => 'serial' in navigator,
    keeper,
    Mapping,
    Label,
    // Asks the browser for a port and maps `com` to it.
    async Connect(com, everyPort) {
      const options = everyPort ? {} : {filters: kVendors.map((v) => ({usbVendorId: v.usbVendorId}))};
      const port = await navigator.serial.requestPort(options);
      await Refresh();
      const entry = granted.find((g) => g.port === port);
      if (entry) MapCom(com, entry.path);
      listeners.forEach((listener) => listener());
      return entry;
    },
    Described() {
      const mapping = Mapping();
      return Object.keys(mapping).sort().map((com) => {
        const entry = granted.find((g) => g.path === mapping[com]);
        return {com, path: mapping[com], present: !!entry, label: entry ? Label(entry) : ''};
      });
    },
    OnChange(listener) {
      listeners.push(listener);
    },
    async Start() {
      if (!('serial' in navigator)) return;
      navigator.serial.addEventListener('connect', Refresh);
      navigator.serial.addEventListener('disconnect', Refresh);
      await Refresh();
    },
  };
})();
