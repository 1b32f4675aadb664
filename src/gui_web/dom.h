// The page's side of the window layer (web_window_library.js): the DOM the
// windows are drawn in, and the waits for the user. Windows are numbered by
// the page; strings are UTF-8. A string a call returns was allocated with
// malloc and is the caller's to free; nullptr means none.
//
// The calls marked "waits" suspend the program (Asyncify) until the page
// answers; the others return at once. While the program runs and waits for
// none of them, every window is inert and shows the busy cursor: the user's
// input is dropped, not kept for later.
#pragma once

extern "C" {

// A window of `width` x `height` dialog units over the window `owner` (0:
// none), hidden until shown.
int orv_ui_create_window(const char* caption, int width, int height, int owner, int centered);
// One control of the template, in template order (the tab order).
void orv_ui_add_control(int window, int id, int kind, const char* caption, int x, int y,
                        int width, int height, unsigned flags, int radio_group);
// A drop-down of the menu bar, or a command on the bar itself (command_id
// != 0); items go into the last drop-down, id 0 a separator.
void orv_ui_add_menu_entry(int window, const char* title, int command_id);
void orv_ui_add_menu_item(int window, int id, const char* text, int grayed);
void orv_ui_show_window(int window);
void orv_ui_destroy_window(int window);
// Waits: the window takes the user's input (every other window is inert)
// until the user gives a command; returns its id (2: Escape or the close
// box).
int orv_ui_next_command(int window);

// A control's text: an edit's or a combo box's field, else its caption.
char* orv_ui_get_text(int window, int id);
void orv_ui_set_text(int window, int id, const char* text);
void orv_ui_enable(int window, int id, int enabled);
int orv_ui_is_enabled(int window, int id);
void orv_ui_check(int window, int id, int checked);
int orv_ui_is_checked(int window, int id);
int orv_ui_is_visible(int window, int id);
// A combo box's list, items separated by '\n' (the edit field unchanged).
void orv_ui_set_combo_items(int window, int id, const char* items);
void orv_ui_check_menu_item(int window, int id, int checked);
// Waits for the browser to paint the windows.
void orv_ui_repaint();
// Waits for a turn of the browser's event loop (it may paint; the user's
// input is dropped).
void orv_ui_yield();

// Waits: a message box; 1 OK, 2 Cancel. `detail` "" for none.
int orv_ui_message_box(int owner, const char* text, const char* caption, int with_cancel,
                       const char* detail);
void orv_ui_beep();
// Waits: the browser's file picker; the chosen file copied into the
// program's files, its path returned; nullptr when cancelled.
char* orv_ui_choose_file(const char* title, const char* filter);
// Waits: asks for a file name; returns the path the program writes, which
// the page offers as a download once the command is done; nullptr when
// cancelled.
char* orv_ui_choose_save_file(const char* title, const char* filter);
// Shows a document of the program's files inside the page.
int orv_ui_open_document(const char* path);
// The program has ended with `code`: the page says so and keeps its files.
void orv_ui_program_ended(int code);
}
