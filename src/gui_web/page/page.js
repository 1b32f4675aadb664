// The page around the program: what this browser can do, the adapters
// strip ("Connect adapter…" per COM name, the demo), the user's files kept
// in the browser's storage (the start directory with dediriv.cfg and the
// port mapping), the user guide, and the program's start and end.
//
//   index.html          the program on the ports the user connected
//   index.html?demo     the emulated adapter and controller on COM1
'use strict';

(function () {
  const kHome = '/home/web_user';  // the program's HOME and start directory
  const kGuide = '/usr/share/orventa/pc-setup.htm';
  const params = new URLSearchParams(location.search);
  const demo = params.has('demo');
  const started = performance.now();

  const $ = (id) => document.getElementById(id);

  function Note(text) {
    const note = document.createElement('p');
    note.className = 'orv-note';
    note.textContent = text;
    $('orv-notes').appendChild(note);
    return note;
  }

  function ShowMapping() {
    const list = $('orv-mapping');
    list.textContent = '';
    for (const entry of OrventaPorts.Described()) {
      const item = document.createElement('li');
      item.textContent = entry.com + ': ' + (entry.present ? entry.label
                                                            : entry.path + ' (not connected)');
      item.classList.toggle('orv-missing', !entry.present);
      list.appendChild(item);
    }
  }

  function SetUpStrip() {
    const connect = $('orv-connect');
    if (!OrventaPorts.supported()) {
      Note('This browser has no Web Serial, so it cannot reach the adapter: the demo below ' +
           'works here; for the adapter open this page in Chrome, Edge or Opera on a ' +
           'desktop computer.');
      connect.disabled = true;
    }
    connect.addEventListener('click', async () => {
      if (OrventaUi.busy()) return;
      const com = $('orv-connect-com').value;
      try {
        const entry = await OrventaPorts.Connect(com, $('orv-every-port').checked);
        if (entry) Note(com + ' now opens ' + OrventaPorts.Label(entry) + '.');
      } catch (error) {
        if (error.name !== 'NotFoundError') Note('No port was connected: ' + error.message);
      }
      ShowMapping();
    });
    const demoButton = $('orv-demo');
    demoButton.textContent = demo ? 'Leave the demo' : 'Demo';
    demoButton.addEventListener('click', () => {
      location.search = demo ? '' : '?demo';
    });
    if (demo) Note('Demo: the emulated adapter and controller sit on COM1.');
    Note('Keep this tab in front while a command runs: browsers slow down the timers of a ' +
         'hidden tab, and a command then takes far longer.');
    OrventaPorts.OnChange(ShowMapping);
  }

  // Writes the user's files to the browser's storage; OrventaPage.persisted
  // is the promise of the last write.
  function Persist() {
    const fs = Module['FS'];
    if (!fs) return;
    const before = globalThis.OrventaPage.persisted;
    globalThis.OrventaPage.persisted = before.then(
        () => new Promise((resolve) => fs.syncfs(false, () => resolve())));
  }
  globalThis.OrventaPage = {persisted: Promise.resolve()};

  // The user's files from the browser's storage, and the guide beside the
  // program, before the program starts.
  function PrepareFiles() {
    const fs = Module['FS'];
    Module['addRunDependency']('orventa-files');
    fs.mkdirTree(kHome);
    fs.mount(fs.filesystems.IDBFS, {}, kHome);
    const guide = fetch('pc-setup.htm').then((r) => r.ok ? r.text() : '').catch(() => '');
    fs.syncfs(true, () => {
      guide.then((text) => {
        fs.mkdirTree(kGuide.slice(0, kGuide.lastIndexOf('/')));
        if (text) fs.writeFile(kGuide, text);
        OrventaPorts.Start().catch(() => {}).then(() => {
          ShowMapping();
          Module['removeRunDependency']('orventa-files');
        });
      });
    });
  }

  function Ended(code) {
    Persist();
    const end = $('orv-ended');
    end.hidden = false;
    $('orv-ended-text').textContent = code === 0 ? 'ORVENTA PC-Setup has ended.'
        : 'ORVENTA PC-Setup has ended (exit code ' + code + ').';
  }

  const args = ['--start-directory', kHome];
  if (demo) args.push('--simulate', 'COM1');
  globalThis.Module = {
    arguments: args,
    preRun: [PrepareFiles],
    onIdle: Persist,
    // The ports the program opens: those the user granted (ports.js).
    webSerial: OrventaPorts.supported() ? OrventaPorts.keeper : null,
    onEnd: Ended,
    onExit: Ended,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => {
      $('orv-ended').hidden = false;
      $('orv-ended-text').textContent = 'ORVENTA PC-Setup stopped: ' + what;
    },
    // The time from the page's start to the main window, for the benchmark.
    loadedAt: started,
  };

  document.addEventListener('DOMContentLoaded', SetUpStrip);
  $('orv-restart') && $('orv-restart').addEventListener('click', () => location.reload());
})();
