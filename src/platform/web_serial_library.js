// Web Serial for WebSerialPort (web_serial_port.cpp).
//
// The page puts its port keeper in Module.webSerial (gui_web/page): list()
// gives the granted ports as [{path, vendor, product, label}], portAt(path)
// the granted SerialPort a device path names or null, whyNone(com, path)
// says why a COM name has none, open(port) and close(port) open and close
// it (a close still under way is waited for), label(port) names it.
// Without a keeper (no navigator.serial, or under node) no port opens.
//
// getSignals() is packed as 1 = clear to send, 2 = data set ready; a call
// that fails gives -1, or -2 when the browser lost the device (NetworkError).
mergeInto(LibraryManager.library, {
  $OrvSerial: {
    ports: [null],
    failures: [null],
    keeper: function() {
      return Module['webSerial'] || null;
    },
    describe: function(error) {
      return (error && error.name ? error.name + ': ' : '') + (error && error.message || error);
    },
    // A failed call's result: -2 when the browser lost the device, else -1.
    failed: function(handle, error) {
      var port = OrvSerial.ports[handle];
      var lost = error && error.name === 'NetworkError';
      OrvSerial.failures[handle] = OrvSerial.keeper().label(port) + (lost
          ? ' is gone (' + OrvSerial.describe(error) + '): was the cable pulled out?'
          : ' refused a line call (' + OrvSerial.describe(error) + ').');
      return lost ? -2 : -1;
    },
  },

  orv_web_serial_open__deps: ['$OrvSerial'],
  orv_web_serial_open: function(com_ptr, device_ptr, why_ptr, why_size) {
    var com = UTF8ToString(com_ptr);
    var device = UTF8ToString(device_ptr);
    var keeper = OrvSerial.keeper();
    var fail = function(why) {
      stringToUTF8(why, why_ptr, why_size);
      return 0;
    };
    if (!keeper) {
      return fail('This browser has no Web Serial: the adapter can be reached from ' +
                  'Chrome, Edge or Opera on a desktop computer.');
    }
    var port = device ? keeper.portAt(device) : null;
    if (!port) return fail(keeper.whyNone(com, device));
#if ASYNCIFY
    return Asyncify.handleAsync(function() {
      return keeper.open(port).then(function() {
        OrvSerial.ports.push(port);
        OrvSerial.failures.push('');
        return OrvSerial.ports.length - 1;
      }, function(error) {
        return fail(keeper.label(port) + ' did not open (' + OrvSerial.describe(error) +
                    '). Another program or browser tab may hold it.');
      });
    });
#else
    return fail(keeper.label(port) + ' cannot be opened here.');
#endif
  },

  orv_web_serial_close__deps: ['$OrvSerial'],
  orv_web_serial_close: function(handle) {
    var port = OrvSerial.ports[handle];
    OrvSerial.ports[handle] = null;
    if (port) OrvSerial.keeper().close(port);
  },

  orv_web_serial_set_signals__deps: ['$OrvSerial'],
  orv_web_serial_set_signals: function(handle, dtr, rts, brk) {
    var signals = {};
    if (dtr >= 0) signals['dataTerminalReady'] = dtr != 0;
    if (rts >= 0) signals['requestToSend'] = rts != 0;
    if (brk >= 0) signals['break'] = brk != 0;
    var port = OrvSerial.ports[handle];
#if ASYNCIFY
    return Asyncify.handleAsync(function() {
      return port.setSignals(signals).then(function() { return 1; }, function(error) {
        return OrvSerial.failed(handle, error);
      });
    });
#else
    return -1;
#endif
  },

  orv_web_serial_get_signals__deps: ['$OrvSerial'],
  orv_web_serial_get_signals: function(handle) {
    var port = OrvSerial.ports[handle];
#if ASYNCIFY
    return Asyncify.handleAsync(function() {
      return port.getSignals().then(function(s) {
        return (s['clearToSend'] ? 1 : 0) | (s['dataSetReady'] ? 2 : 0);
      }, function(error) {
        return OrvSerial.failed(handle, error);
      });
    });
#else
    return -1;
#endif
  },

  orv_web_serial_vendor_id__deps: ['$OrvSerial'],
  orv_web_serial_vendor_id: function(handle) {
    var info = OrvSerial.ports[handle].getInfo();
    return info['usbVendorId'] === undefined ? -1 : info['usbVendorId'];
  },

  orv_web_serial_label__deps: ['$OrvSerial'],
  orv_web_serial_label: function(handle, label_ptr, label_size) {
    stringToUTF8(OrvSerial.keeper().label(OrvSerial.ports[handle]), label_ptr, label_size);
  },

  orv_web_serial_failure__deps: ['$OrvSerial'],
  orv_web_serial_failure: function(handle, why_ptr, why_size) {
    stringToUTF8(OrvSerial.failures[handle] || '', why_ptr, why_size);
  },

  orv_web_serial_list__deps: ['$OrvSerial'],
  orv_web_serial_list: function() {
    var keeper = OrvSerial.keeper();
    var lines = (keeper ? keeper.list() : []).map(function(p) {
      return p['path'] + '\t' + p['vendor'] + '\t' + p['product'] + '\t' + p['label'] + '\n';
    });
    return allocateUTF8(lines.join(''));
  },

  orv_web_on_windows: function() {
    var platform = (navigator['userAgentData'] && navigator['userAgentData']['platform']) ||
                   navigator.platform || '';
    return /^Win/.test(platform) ? 1 : 0;
  },
});
