// The program's side of the page's windows (dom.h): strings in and out of
// the program's memory, files in and out of its file system, and the waits
// (Asyncify) on the page's promises. The windows themselves are the page's
// OrventaUi (page/windows.js).
mergeInto(LibraryManager.library, {
  $OrvDom: {
    // Files the program wrote through a save chooser, offered as downloads
    // once its command is done.
    downloads: [],
    string: function(text) {
      return text === null ? 0 : allocateUTF8(text);
    },
    offerDownloads: function() {
      OrvDom.downloads.splice(0).forEach(function(path) {
        if (!FS.analyzePath(path).exists) return;
        var data = FS.readFile(path);
        FS.unlink(path);
        var link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([data], {type: 'application/octet-stream'}));
        link.download = path.slice(path.lastIndexOf('/') + 1);
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
      });
    },
  },

  orv_ui_create_window: function(caption, width, height, owner, centered) {
    return OrventaUi.Create(UTF8ToString(caption), width, height, owner, centered != 0);
  },
  orv_ui_add_control: function(window, id, kind, caption, x, y, width, height, flags, group) {
    OrventaUi.AddControl(window, id, kind, UTF8ToString(caption), x, y, width, height, flags,
                         group);
  },
  orv_ui_add_menu_entry: function(window, title, command_id) {
    OrventaUi.AddMenuEntry(window, UTF8ToString(title), command_id);
  },
  orv_ui_add_menu_item: function(window, id, text, grayed) {
    OrventaUi.AddMenuItem(window, id, UTF8ToString(text), grayed != 0);
  },
  orv_ui_show_window: function(window) {
    OrventaUi.Show(window);
  },
  orv_ui_destroy_window: function(window) {
    OrventaUi.Destroy(window);
  },
  orv_ui_next_command__deps: ['$OrvDom'],
  orv_ui_next_command: function(window) {
    OrvDom.offerDownloads();
    if (Module['onIdle']) Module['onIdle']();
    return Asyncify.handleAsync(function() {
      return OrventaUi.NextCommand(window);
    });
  },
  orv_ui_get_text__deps: ['$OrvDom'],
  orv_ui_get_text: function(window, id) {
    return OrvDom.string(OrventaUi.GetText(window, id));
  },
  orv_ui_set_text: function(window, id, text) {
    OrventaUi.SetText(window, id, UTF8ToString(text));
  },
  orv_ui_enable: function(window, id, enabled) {
    OrventaUi.Enable(window, id, enabled != 0);
  },
  orv_ui_is_enabled: function(window, id) {
    return OrventaUi.IsEnabled(window, id) ? 1 : 0;
  },
  orv_ui_check: function(window, id, checked) {
    OrventaUi.Check(window, id, checked != 0);
  },
  orv_ui_is_checked: function(window, id) {
    return OrventaUi.IsChecked(window, id) ? 1 : 0;
  },
  orv_ui_is_visible: function(window, id) {
    return OrventaUi.IsVisible(window, id) ? 1 : 0;
  },
  orv_ui_set_combo_items: function(window, id, items) {
    var text = UTF8ToString(items);
    OrventaUi.SetComboItems(window, id, text ? text.split('\n') : []);
  },
  orv_ui_check_menu_item: function(window, id, checked) {
    OrventaUi.CheckMenuItem(window, id, checked != 0);
  },
  orv_ui_repaint: function() {
    return Asyncify.handleAsync(function() {
      return OrventaUi.Repaint();
    });
  },
  orv_ui_yield: function() {
    return Asyncify.handleAsync(function() {
      return OrventaUi.YieldTurn();
    });
  },
  orv_ui_message_box: function(owner, text, caption, with_cancel, detail) {
    var args = [owner, UTF8ToString(text), UTF8ToString(caption), with_cancel != 0,
                UTF8ToString(detail)];
    return Asyncify.handleAsync(function() {
      return OrventaUi.MessageBox(args[0], args[1], args[2], args[3], args[4]);
    });
  },
  orv_ui_beep: function() {
    OrventaUi.Beep();
  },
  orv_ui_choose_file__deps: ['$OrvDom'],
  orv_ui_choose_file: function(title, filter) {
    var wanted = UTF8ToString(filter);
    return Asyncify.handleAsync(function() {
      return OrventaUi.PickFile(wanted).then(function(file) {
        if (!file) return 0;
        return file.arrayBuffer().then(function(data) {
          var folder = '/uploads';
          if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
          var path = folder + '/' + file.name.replace(/[\\/]/g, '_');
          FS.writeFile(path, new Uint8Array(data));
          return OrvDom.string(path);
        });
      });
    });
  },
  orv_ui_choose_save_file__deps: ['$OrvDom'],
  orv_ui_choose_save_file: function(title, filter) {
    var heading = UTF8ToString(title);
    var pattern = (UTF8ToString(filter).match(/\*(\.[A-Za-z0-9]+)/) || [null, '.json'])[1];
    return Asyncify.handleAsync(function() {
      return OrventaUi.AskFileName(heading, 'settings' + pattern).then(function(name) {
        if (!name) return 0;
        var folder = '/downloads';
        if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
        var path = folder + '/' + name;
        OrvDom.downloads.push(path);
        return OrvDom.string(path);
      });
    });
  },
  orv_ui_program_ended: function(code) {
    if (Module['onEnd']) Module['onEnd'](code);
  },
  orv_ui_open_document: function(path) {
    var file = UTF8ToString(path);
    if (!FS.analyzePath(file).exists) return 0;
    var url = URL.createObjectURL(new Blob([FS.readFile(file)], {type: 'text/html'}));
    OrventaUi.ShowDocument(url, file.slice(file.lastIndexOf('/') + 1)).then(function() {
      URL.revokeObjectURL(url);
    });
    return 1;
  },
});
