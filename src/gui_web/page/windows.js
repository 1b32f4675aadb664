// The windows of the page: dialog templates drawn as HTML, menus, message
// boxes, the busy state. The program (web_window_library.js) calls
// OrventaUi; every size it gives is in dialog units.
//
// Whose turn it is: while the program waits for a command of one window,
// that window takes the user's input and every other one is inert; while it
// waits for a message box or a chooser, only that takes input; otherwise
// the program is busy: every window is inert, the busy cursor shows, and
// what the user does is dropped.
'use strict';

(function () {
  // resources::ControlKind and ControlFlag.
  const Kind = {group: 0, label: 1, edit: 2, button: 3, check: 4, radio: 5, combo: 6, bitmap: 7};
  const Flag = {disabled: 1, hidden: 2, readOnly: 4, digits: 8, notify: 16, defaultButton: 32};
  const kCancelCommand = 2;
  const kComboFieldHeight = 12;  // dialog units; the template's height includes the list
  const kFont = '8pt "DejaVu Sans", "Segoe UI", Arial, sans-serif';

  const windows = [null];
  // Every message box shown, in order: {caption, text, detail}.
  const transcript = [];
  let turn = null;  // {kind: 'command', handle, resolve} | {kind: 'box'}
  let documents = 0;  // documents shown over the windows
  let units = null;
  let desktop = null;

  // Dialog units as the window system measures them from the dialog font.
  function Units() {
    if (units) return units;
    const context = document.createElement('canvas').getContext('2d');
    context.font = kFont;
    const sample = context.measureText('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz');
    const height = Math.ceil(sample.fontBoundingBoxAscent + sample.fontBoundingBoxDescent);
    units = {x: Math.round(sample.width / 52), y: height || 13};
    return units;
  }
  const MulDiv = (a, b, c) => Math.floor((a * b + Math.floor(c / 2)) / c);
  const X = (du) => MulDiv(du, Units().x, 4);
  const Y = (du) => MulDiv(du, Units().y, 8);

  function Desktop() {
    if (!desktop) desktop = document.getElementById('orv-desktop') || document.body;
    return desktop;
  }

  function Element(tag, className, parent) {
    const element = document.createElement(tag);
    if (className) element.className = className;
    if (parent) parent.appendChild(element);
    return element;
  }

  // A window's title bar with its caption and close box; returns the box.
  function TitleBar(parent, caption) {
    const title = Element('div', 'orv-title', parent);
    Element('span', 'orv-caption', title).textContent = caption;
    const close = Element('button', 'orv-close', title);
    close.type = 'button';
    close.tabIndex = -1;
    close.setAttribute('aria-label', 'Close');
    close.textContent = '\u2715';
    return close;
  }

  // A box over every window, of class `className` ('div' or 'form').
  function Overlay(tag, className, role, caption) {
    const backdrop = Element('div', 'orv-modal', document.body);
    const box = Element(tag, 'orv-window ' + className, backdrop);
    box.setAttribute('role', role);
    box.setAttribute('aria-label', caption);
    return {backdrop, box, close: TitleBar(box, caption)};
  }

  // The user's turn for a box: every window inert until `finish` is called,
  // then the program's turn again.
  function BoxTurn() {
    turn = {kind: 'box'};
    ShowTurn();
    return () => {
      turn = null;
      ShowTurn();
    };
  }

  function Button(parent, caption, isDefault, type) {
    const button = Element('button', 'orv-button' + (isDefault ? ' orv-default' : ''), parent);
    button.type = type || 'button';
    button.textContent = caption;
    return button;
  }

  // Inert everything that is not the user's now; the busy cursor otherwise.
  function ShowTurn() {
    for (let handle = 1; handle < windows.length; ++handle) {
      const w = windows[handle];
      if (!w) continue;
      const mine = turn && turn.kind === 'command' && turn.handle === handle && !documents;
      w.root.inert = !mine;
      w.root.classList.toggle('orv-active', !!mine);
    }
    document.documentElement.classList.toggle('orv-busy', !turn);
  }

  function Command(w, id) {
    if (!turn || turn.kind !== 'command' || turn.handle !== w.handle) return false;
    const resolve = turn.resolve;
    turn = null;
    CloseMenus(w);
    ShowTurn();
    resolve(id);
    return true;
  }

  // --- controls ---

  function Place(element, x, y, width, height) {
    element.style.left = X(x) + 'px';
    element.style.top = Y(y) + 'px';
    element.style.width = (X(x + width) - X(x)) + 'px';
    element.style.height = (Y(y + height) - Y(y)) + 'px';
  }

  // The program's logo, drawn for `width` x `height` pixels: a flash and the
  // name beside it, as large as fits.
  function Logo(parent, width, height) {
    const h = height - 1;
    const x0 = h * 0.2;
    const p = (x, y) => (x0 + h * x).toFixed(1) + ' ' + (0.5 + h * y).toFixed(1);
    const flash = 'M' + p(0.35, 0.12) + ' L' + p(0.05, 0.55) + ' L' + p(0.28, 0.55) + ' L' +
                  p(0.12, 0.88) + ' L' + p(0.48, 0.42) + ' L' + p(0.25, 0.42) + ' Z';
    const room = width - 1 - (x0 + h * 0.55) - h * 0.05;
    const context = document.createElement('canvas').getContext('2d');
    let size = Math.max(6, Math.floor(h * 0.42));
    for (; size > 6; --size) {
      context.font = 'bold ' + size + 'px "DejaVu Sans", Arial, sans-serif';
      if (context.measureText('ORVENTA').width <= room) break;
    }
    parent.innerHTML =
        '<svg width="' + width + '" height="' + height + '" viewBox="0 0 ' + width + ' ' +
        height + '" role="img" aria-label="ORVENTA"><defs><linearGradient id="orv-logo-fill" ' +
        'x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#1f4e9a"/><stop offset="1" ' +
        'stop-color="#0b2452"/></linearGradient></defs><rect x="0.5" y="0.5" width="' +
        (width - 1) + '" height="' + h + '" rx="' + (h / 5) + '" fill="url(#orv-logo-fill)" ' +
        'stroke="#061430"/><path d="' + flash + '" fill="#ffc82e"/><text x="' +
        (x0 + h * 0.55 + room / 2).toFixed(1) + '" y="' + (height / 2).toFixed(1) + '" ' +
        'dominant-baseline="central" text-anchor="middle" font-family="DejaVu Sans, Arial, ' +
        'sans-serif" font-weight="bold" font-size="' + size + '" fill="#fff">ORVENTA</text></svg>';
  }

  function MakeCombo(w, c, box) {
    const field = Element('input', 'orv-combo-field', box);
    field.type = 'text';
    field.spellcheck = false;
    field.setAttribute('role', 'combobox');
    const open = Element('button', 'orv-combo-button', box);
    open.type = 'button';
    open.tabIndex = -1;
    open.setAttribute('aria-label', 'Open the list');
    const list = Element('div', 'orv-combo-list', box);
    list.setAttribute('role', 'listbox');
    list.hidden = true;
    c.input = field;
    c.list = list;
    c.items = [];
    const show = (shown) => {
      list.hidden = !shown;
      box.classList.toggle('orv-open', shown);
      if (shown) {
        let at = c.items.indexOf(field.value);
        Array.from(list.children).forEach((o, i) => o.classList.toggle('orv-current', i === at));
      }
    };
    const pick = (index) => {
      field.value = c.items[index];
      field.setSelectionRange(0, 0);
      show(false);
      field.focus();
    };
    c.showList = show;
    c.pick = pick;
    open.addEventListener('mousedown', (event) => {
      event.preventDefault();
      if (field.disabled) return;
      show(list.hidden);
      field.focus();
    });
    list.addEventListener('mousedown', (event) => {
      event.preventDefault();
      const option = event.target.closest('.orv-combo-option');
      if (option) pick(Number(option.dataset.index));
    });
    field.addEventListener('blur', () => show(false));
    field.addEventListener('keydown', (event) => {
      const current = list.querySelector('.orv-current');
      let at = current ? Number(current.dataset.index) : c.items.indexOf(field.value);
      if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        event.preventDefault();
        if (event.altKey) return show(list.hidden);
        at = Math.max(0, Math.min(c.items.length - 1, at + (event.key === 'ArrowDown' ? 1 : -1)));
        if (c.items.length === 0) return;
        if (list.hidden) {
          field.value = c.items[at];
        } else {
          Array.from(list.children).forEach((o, i) => o.classList.toggle('orv-current', i === at));
        }
      } else if (event.key === 'F4') {
        event.preventDefault();
        show(list.hidden);
      } else if (!list.hidden && event.key === 'Enter') {
        event.preventDefault();
        event.stopPropagation();
        if (at >= 0) pick(at); else show(false);
      } else if (!list.hidden && event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        show(false);
      }
    });
  }

  function AddControl(handle, id, kind, caption, x, y, width, height, flags, group) {
    const w = windows[handle];
    const c = {id, kind, flags, group};
    let element;
    switch (kind) {
      case Kind.group:
        element = Element('fieldset', 'orv-group', w.client);
        c.text = Element('legend', '', element);
        c.text.textContent = caption;
        break;
      case Kind.label:
        element = Element('span', 'orv-label', w.client);
        c.text = element;
        element.textContent = caption;
        break;
      case Kind.bitmap:
        element = Element('div', 'orv-bitmap', w.client);
        Logo(element, X(x + width) - X(x), Y(y + height) - Y(y));
        break;
      case Kind.edit:
        element = Element('input', 'orv-edit', w.client);
        element.type = 'text';
        element.spellcheck = false;
        element.value = caption;
        element.readOnly = (flags & Flag.readOnly) !== 0;
        c.input = element;
        if (flags & Flag.digits) {
          element.inputMode = 'numeric';
          element.addEventListener('beforeinput', (event) => {
            const text = event.data !== null && event.data !== undefined ? event.data
                : event.dataTransfer ? event.dataTransfer.getData('text/plain') : '';
            if (/[^0-9]/.test(text)) event.preventDefault();
          });
        }
        if (flags & Flag.notify) element.addEventListener('input', () => Command(w, id));
        break;
      case Kind.button:
        element = Element('button', 'orv-button', w.client);
        element.type = 'button';
        element.textContent = caption;
        c.text = element;
        c.input = element;
        if (flags & Flag.defaultButton) {
          element.classList.add('orv-default');
          w.defaultButton = c;
        }
        element.addEventListener('click', () => Command(w, id));
        break;
      case Kind.check:
      case Kind.radio: {
        element = Element('label', kind === Kind.check ? 'orv-check' : 'orv-radio', w.client);
        const input = Element('input', '', element);
        input.type = kind === Kind.check ? 'checkbox' : 'radio';
        input.name = 'orv-' + handle + '-' + (kind === Kind.radio && group > 0 ? 'group' + group
                                                                             : 'control' + id);
        c.input = input;
        c.text = Element('span', '', element);
        c.text.textContent = caption;
        input.addEventListener('click', (event) => {
          // A radio that only the program checks keeps its state on a click.
          if (kind === Kind.radio && group === 0) event.preventDefault();
          if (!Command(w, id)) event.preventDefault();
        });
        break;
      }
      case Kind.combo:
        element = Element('div', 'orv-combo', w.client);
        MakeCombo(w, c, element);
        c.listHeight = height;
        height = kComboFieldHeight;
        break;
      default:
        element = Element('div', '', w.client);
    }
    element.classList.add('orv-control');
    if (id !== -1) element.dataset.id = id;
    Place(element, x, y, width, height);
    if (kind === Kind.combo) {
      c.list.style.maxHeight = (Y(y + c.listHeight) - Y(y + kComboFieldHeight)) + 'px';
    }
    c.element = element;
    if (flags & Flag.hidden) element.style.display = 'none';
    if (id !== -1) w.controls.set(id, c);
    if (flags & Flag.disabled) Enable(handle, id, false);
  }

  function Control(handle, id) {
    const w = windows[handle];
    return w ? w.controls.get(id) : undefined;
  }

  function GetText(handle, id) {
    const c = Control(handle, id);
    if (!c) return '';
    if (c.kind === Kind.edit || c.kind === Kind.combo) return c.input.value;
    return c.text ? c.text.textContent : '';
  }

  function SetText(handle, id, text) {
    const c = Control(handle, id);
    if (!c) return;
    if (c.kind === Kind.edit || c.kind === Kind.combo) {
      c.input.value = text;
      // Shown from its start, as the window system shows a text set by the
      // program.
      c.input.scrollLeft = 0;
    } else if (c.text) {
      c.text.textContent = text;
    }
  }

  function Enable(handle, id, enabled) {
    const c = Control(handle, id);
    if (!c) return;
    c.enabled = enabled;
    c.element.classList.toggle('orv-disabled', !enabled);
    if (c.input) c.input.disabled = !enabled;
    if (c.kind === Kind.combo) c.element.querySelector('button').disabled = !enabled;
  }

  function IsEnabled(handle, id) {
    const c = Control(handle, id);
    return !!c && c.enabled !== false;
  }

  function Check(handle, id, checked) {
    const c = Control(handle, id);
    if (c && (c.kind === Kind.check || c.kind === Kind.radio)) c.input.checked = checked;
  }

  function IsChecked(handle, id) {
    const c = Control(handle, id);
    return !!c && (c.kind === Kind.check || c.kind === Kind.radio) && c.input.checked;
  }

  function IsVisible(handle, id) {
    const c = Control(handle, id);
    return !!c && c.element.style.display !== 'none';
  }

  function SetComboItems(handle, id, items) {
    const c = Control(handle, id);
    if (!c || c.kind !== Kind.combo) return;
    c.items = items;
    c.list.textContent = '';
    items.forEach((item, index) => {
      const option = Element('div', 'orv-combo-option', c.list);
      option.setAttribute('role', 'option');
      option.dataset.index = index;
      option.textContent = item;
    });
  }

  // --- menus ---

  function CloseMenus(w) {
    if (!w || !w.menuBar) return;
    w.menuBar.querySelectorAll('.orv-menu').forEach((menu) => { menu.hidden = true; });
    w.menuBar.querySelectorAll('.orv-menu-title').forEach((t) => t.classList.remove('orv-open'));
    w.menuOpen = false;
  }

  function OpenMenu(w, entry, focusFirst) {
    CloseMenus(w);
    w.menuOpen = true;
    entry.title.classList.add('orv-open');
    entry.title.focus();
    if (!entry.menu) return;
    entry.menu.hidden = false;
    if (focusFirst) {
      const first = Items(entry)[0];
      if (first) first.focus();
    }
  }

  function Items(entry) {
    return Array.from(entry.menu.querySelectorAll('.orv-menu-item:not(:disabled)'));
  }

  function AddMenuEntry(handle, title, commandId) {
    const w = windows[handle];
    if (!w.menuBar) {
      w.menuBar = Element('div', 'orv-menubar', null);
      w.menuBar.setAttribute('role', 'menubar');
      w.root.insertBefore(w.menuBar, w.client);
      w.menuBar.addEventListener('keydown', (event) => MenuKey(w, event));
    }
    const holder = Element('div', 'orv-menu-entry', w.menuBar);
    const entry = {title: Element('button', 'orv-menu-title', holder), menu: null, commandId};
    entry.title.type = 'button';
    entry.title.tabIndex = -1;
    entry.title.textContent = title;
    entry.title.setAttribute('role', 'menuitem');
    if (commandId) entry.title.dataset.command = commandId;
    if (!title) entry.title.setAttribute('aria-label', 'Model memories');
    if (commandId === 0) {
      entry.menu = Element('div', 'orv-menu', holder);
      entry.menu.setAttribute('role', 'menu');
      entry.menu.hidden = true;
      entry.title.setAttribute('aria-haspopup', 'menu');
    }
    entry.title.addEventListener('mousedown', (event) => {
      event.preventDefault();
      if (entry.commandId) return;
      if (w.menuOpen && !entry.menu.hidden) CloseMenus(w); else OpenMenu(w, entry, false);
    });
    entry.title.addEventListener('click', () => {
      if (entry.commandId) Command(w, entry.commandId);
    });
    entry.title.addEventListener('mouseenter', () => {
      if (w.menuOpen && entry.menu && entry.menu.hidden) OpenMenu(w, entry, false);
    });
    w.menuEntries.push(entry);
  }

  function AddMenuItem(handle, id, text, grayed) {
    const w = windows[handle];
    const entry = w.menuEntries[w.menuEntries.length - 1];
    if (id === 0) {
      Element('div', 'orv-menu-separator', entry.menu).setAttribute('role', 'separator');
      return;
    }
    const item = Element('button', 'orv-menu-item', entry.menu);
    item.type = 'button';
    item.tabIndex = -1;
    item.textContent = text;
    item.disabled = !!grayed;
    item.dataset.id = id;
    item.setAttribute('role', 'menuitemcheckbox');
    item.setAttribute('aria-checked', 'false');
    item.addEventListener('mousedown', (event) => event.preventDefault());
    item.addEventListener('click', () => {
      CloseMenus(w);
      RestoreFocus(w);
      Command(w, id);
    });
    item.addEventListener('mouseenter', () => item.focus());
    w.menuItems.set(id, item);
  }

  function CheckMenuItem(handle, id, checked) {
    const item = windows[handle].menuItems.get(id);
    if (item) item.setAttribute('aria-checked', checked ? 'true' : 'false');
  }

  // Opens the drop-down that holds item `id` of the window whose turn it is.
  function OpenMenuOf(id) {
    const w = turn && turn.kind === 'command' && windows[turn.handle];
    if (!w) return;
    const entry = w.menuEntries.find((e) => e.menu && w.menuItems.get(id) &&
                                            e.menu.contains(w.menuItems.get(id)));
    if (entry) OpenMenu(w, entry, false);
  }

  function RestoreFocus(w) {
    if (w.returnFocus && document.contains(w.returnFocus)) w.returnFocus.focus();
    w.returnFocus = null;
  }

  function EnterMenuBar(w) {
    if (!w.menuEntries.length) return;
    w.returnFocus = document.activeElement;
    OpenMenu(w, w.menuEntries[0], true);
  }

  function MenuKey(w, event) {
    const entries = w.menuEntries;
    const at = entries.findIndex((e) => e.title.classList.contains('orv-open'));
    if (at < 0) return;
    const entry = entries[at];
    const go = (step) => OpenMenu(w, entries[(at + step + entries.length) % entries.length], true);
    const items = entry.menu ? Items(entry) : [];
    const focused = items.indexOf(document.activeElement);
    switch (event.key) {
      case 'ArrowLeft': go(-1); break;
      case 'ArrowRight': go(1); break;
      case 'ArrowDown':
      case 'ArrowUp':
        if (items.length) {
          const step = event.key === 'ArrowDown' ? 1 : -1;
          items[(focused + step + items.length + (focused < 0 && step < 0 ? 1 : 0)) %
                items.length].focus();
        }
        break;
      case 'Enter':
      case ' ':
        if (entry.commandId) {
          CloseMenus(w);
          RestoreFocus(w);
          Command(w, entry.commandId);
        } else if (focused >= 0) {
          items[focused].click();
        } else if (items.length) {
          items[0].focus();
        }
        break;
      case 'Escape':
      case 'F10':
        CloseMenus(w);
        RestoreFocus(w);
        break;
      default:
        return;
    }
    event.preventDefault();
    event.stopPropagation();
  }

  // --- windows ---

  // Keys pressed outside every window (the page itself has the focus) go to
  // the window whose turn it is.
  document.addEventListener('keydown', (event) => {
    if (event.target.closest && event.target.closest('.orv-window, #orv-strip')) return;
    const w = turn && turn.kind === 'command' && windows[turn.handle];
    if (w) WindowKey(w, event);
  });

  document.addEventListener('mousedown', (event) => {
    for (const w of windows) {
      if (w && w.menuOpen && !w.menuBar.contains(event.target)) CloseMenus(w);
    }
  });

  function Create(caption, width, height, owner, centered) {
    const handle = windows.length;
    const root = Element('div', 'orv-window', Desktop());
    root.setAttribute('role', 'dialog');
    root.setAttribute('aria-label', caption);
    root.hidden = true;
    root.inert = true;
    root.dataset.handle = handle;
    const close = TitleBar(root, caption);
    const client = Element('div', 'orv-client', root);
    client.style.width = X(width) + 'px';
    client.style.height = Y(height) + 'px';
    const w = {handle, root, client, owner, centered, controls: new Map(), menuEntries: [],
               menuItems: new Map(), menuBar: null, menuOpen: false, defaultButton: null};
    windows.push(w);
    close.addEventListener('click', () => Command(w, kCancelCommand));
    root.addEventListener('keydown', (event) => WindowKey(w, event));
    root.addEventListener('focusin', (event) => { w.lastFocus = event.target; });
    return handle;
  }

  function WindowKey(w, event) {
    if (event.key === 'F10' || (event.key === 'Alt' && !event.repeat)) {
      if (!w.menuOpen) {
        event.preventDefault();
        EnterMenuBar(w);
      }
      return;
    }
    if (w.menuOpen) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      Command(w, kCancelCommand);
    } else if (event.key === 'Enter' && w.defaultButton && !(event.target instanceof
               HTMLButtonElement) && IsEnabled(w.handle, w.defaultButton.id) &&
               IsVisible(w.handle, w.defaultButton.id)) {
      event.preventDefault();
      Command(w, w.defaultButton.id);
    }
  }

  function Show(handle) {
    const w = windows[handle];
    w.root.hidden = false;
    if (!OrventaUi.firstShownAt) OrventaUi.firstShownAt = performance.now();
    w.root.classList.toggle('orv-owned', !!w.owner);
    const first = w.root.querySelector('.orv-client input:not(:disabled):not([readonly]),' +
                                       '.orv-client button:not(:disabled)');
    // The window system gives a new window the focus.
    if (first) first.focus();
  }

  function Destroy(handle) {
    const w = windows[handle];
    if (!w) return;
    w.root.remove();
    windows[handle] = null;
    ShowTurn();
    const owner = w.owner && windows[w.owner];
    if (owner && owner.lastFocus && document.contains(owner.lastFocus)) owner.lastFocus.focus();
  }

  function NextCommand(handle) {
    return new Promise((resolve) => {
      turn = {kind: 'command', handle, resolve};
      ShowTurn();
    });
  }

  // --- message boxes ---

  function MessageBox(owner, text, caption, withCancel, detail) {
    transcript.push({caption, text, detail});
    return new Promise((resolve) => {
      const finish = BoxTurn();
      const {backdrop, box, close} = Overlay('div', 'orv-box', 'alertdialog', caption);
      const body = Element('div', 'orv-box-body', box);
      Element('p', 'orv-box-text', body).textContent = text;
      if (detail) Element('p', 'orv-box-detail', body).textContent = detail;
      const buttons = Element('div', 'orv-box-buttons', box);
      const answer = (value) => {
        backdrop.remove();
        finish();
        resolve(value);
      };
      const ok = Button(buttons, 'OK', true);
      ok.addEventListener('click', () => answer(1));
      if (withCancel) Button(buttons, 'Cancel', false).addEventListener('click', () => answer(2));
      close.addEventListener('click', () => answer(withCancel ? 2 : 1));
      box.addEventListener('keydown', (event) => {
        if (event.key === 'Escape') {
          event.preventDefault();
          answer(withCancel ? 2 : 1);
        }
      });
      ok.focus();
    });
  }

  // A box that asks for a file name; resolves to it, or null.
  function AskFileName(title, suggested) {
    return new Promise((resolve) => {
      const finish = BoxTurn();
      const {backdrop, box, close} = Overlay('form', 'orv-box', 'dialog', title);
      const body = Element('div', 'orv-box-body', box);
      const label = Element('label', 'orv-box-text', body);
      label.textContent = 'File name (the browser saves it as a download): ';
      const name = Element('input', 'orv-edit orv-file-name', label);
      name.type = 'text';
      name.value = suggested;
      const buttons = Element('div', 'orv-box-buttons', box);
      Button(buttons, 'Save', true, 'submit');
      const cancel = Button(buttons, 'Cancel', false);
      const answer = (value) => {
        backdrop.remove();
        finish();
        resolve(value);
      };
      box.addEventListener('submit', (event) => {
        event.preventDefault();
        const chosen = name.value.trim().replace(/[\\/]/g, '_');
        if (chosen) answer(chosen);
      });
      cancel.addEventListener('click', () => answer(null));
      close.addEventListener('click', () => answer(null));
      box.addEventListener('keydown', (event) => {
        if (event.key === 'Escape') answer(null);
      });
      name.focus();
      const dot = name.value.lastIndexOf('.');
      name.setSelectionRange(0, dot > 0 ? dot : name.value.length);
    });
  }

  // The browser's file picker; resolves to the File, or null.
  function PickFile(filter) {
    return new Promise((resolve) => {
      const finish = BoxTurn();
      const input = Element('input', 'orv-file-picker', document.body);
      input.type = 'file';
      const accept = (filter.match(/\*\.[A-Za-z0-9]+/g) || []).map((p) => p.slice(1));
      if (accept.length && !accept.includes('.*')) input.accept = accept.join(',');
      const done = (file) => {
        input.remove();
        finish();
        resolve(file);
      };
      input.addEventListener('change', () => done(input.files[0] || null));
      input.addEventListener('cancel', () => done(null));
      input.click();
    });
  }

  // Over every window until closed; the program goes on meanwhile.
  function ShowDocument(url, title) {
    ++documents;
    ShowTurn();
    const {backdrop, box: viewer, close} = Overlay('div', 'orv-document', 'dialog', title);
    close.tabIndex = 0;
    const frame = Element('iframe', 'orv-document-frame', viewer);
    frame.src = url;
    frame.title = title;
    return new Promise((resolve) => {
      const done = () => {
        backdrop.remove();
        --documents;
        ShowTurn();
        resolve();
      };
      close.addEventListener('click', done);
      viewer.addEventListener('keydown', (event) => {
        if (event.key === 'Escape') done();
      });
      close.focus();
    });
  }

  let beeper = null;
  function Beep() {
    try {
      beeper = beeper || new AudioContext();
      const tone = beeper.createOscillator();
      const gain = beeper.createGain();
      gain.gain.value = 0.1;
      tone.frequency.value = 880;
      tone.connect(gain).connect(beeper.destination);
      tone.start();
      tone.stop(beeper.currentTime + 0.08);
    } catch (error) {
      // No sound here: nothing else to do.
    }
  }

  // --- turns of the event loop ---

  const channel = new MessageChannel();
  const waiting = [];
  channel.port1.onmessage = () => waiting.shift()();
  function YieldTurn() {
    return new Promise((resolve) => {
      waiting.push(resolve);
      channel.port2.postMessage(0);
    });
  }
  // After the next frame has been painted (a hidden page paints none).
  function Repaint() {
    if (document.hidden) return YieldTurn();
    return new Promise((resolve) => requestAnimationFrame(() => YieldTurn().then(resolve)));
  }

  globalThis.OrventaUi = {
    Create, AddControl, AddMenuEntry, AddMenuItem, Show, Destroy, NextCommand, GetText, SetText,
    Enable, IsEnabled, Check, IsChecked, IsVisible, SetComboItems, CheckMenuItem, MessageBox,
    AskFileName, PickFile, ShowDocument, Beep, YieldTurn, Repaint, Units,
    OpenMenuOf, transcript,
    windows: () => windows.filter((w) => w),
    busy: () => !turn,
    // The program waits for a command of one of its windows.
    waiting: () => !!turn && turn.kind === 'command',
  };
})();
