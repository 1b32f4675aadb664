// The browser's sleep for SystemTickCounter (web_system_sleep.cpp).
//
// The page (ASYNCIFY): the program suspends until the deadline without
// spinning the processor. Browsers clamp chained timers to 4 ms, so a wait
// takes a timer to about a millisecond before its end and yields through a
// message channel for the rest; a timer set from a message task is never
// chained. A test on a virtual clock puts its own sleep in
// globalThis.orventaSleepUntil (deadline in ms of performance.now(), which
// it replaces too; returns a promise).
//
// Under node (the test programs, no ASYNCIFY): Atomics.wait blocks the
// thread until the deadline.
mergeInto(LibraryManager.library, {
#if ASYNCIFY
  $OrvClock__deps: ['emscripten_get_now'],
  $OrvClock: {
    channel: null,
    waiting: [],
    // Runs `resume` in a task of its own, soon.
    yieldTask: function(resume) {
      if (!OrvClock.channel) {
        OrvClock.channel = new MessageChannel();
        OrvClock.channel.port1.onmessage = function() { OrvClock.waiting.shift()(); };
      }
      OrvClock.waiting.push(resume);
      OrvClock.channel.port2.postMessage(0);
    },
    realSleepUntil: function(deadline_ms, resume) {
      var left = deadline_ms - _emscripten_get_now();
      if (left <= 0) {
        OrvClock.yieldTask(resume);
      } else if (left > 2) {
        setTimeout(function() {
          OrvClock.yieldTask(function() { OrvClock.realSleepUntil(deadline_ms, resume); });
        }, left - 1);
      } else {
        OrvClock.yieldTask(function() { OrvClock.realSleepUntil(deadline_ms, resume); });
      }
    },
  },
  orv_web_sleep_until_ms__deps: ['$OrvClock'],
  orv_web_sleep_until_ms: function(deadline_ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      if (globalThis['orventaSleepUntil']) {
        globalThis['orventaSleepUntil'](deadline_ms).then(wakeUp);
      } else {
        OrvClock.realSleepUntil(deadline_ms, wakeUp);
      }
    });
  },
#else
  orv_web_sleep_until_ms__deps: ['emscripten_get_now'],
  orv_web_sleep_until_ms: function(deadline_ms) {
    var cell = new Int32Array(new SharedArrayBuffer(4));
    for (;;) {
      var left = deadline_ms - _emscripten_get_now();
      if (left <= 0) return;
      Atomics.wait(cell, 0, 0, left);
    }
  },
#endif
});
