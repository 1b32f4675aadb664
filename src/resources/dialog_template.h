// Dialog templates and menus as data. The headless and the Qt window layers
// both build their windows from these, so a control's id, kind, caption,
// place and initial state are written down once.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace orv::resources {

// Id of controls that send no command (labels, group boxes, pictures).
inline constexpr int kStatic = -1;

enum class ControlKind : std::uint8_t {
  kGroupBox,
  kLabel,
  kEdit,
  kPushButton,
  kCheckBox,
  kRadioButton,
  kComboBox,  // drop-down combo box with an edit field
  kBitmap,
};

// Style flags; combine with |.
enum ControlFlag : unsigned {
  kNone = 0,
  kDisabled = 1u << 0,       // disabled at start
  kHidden = 1u << 1,         // not visible
  kReadOnly = 1u << 2,       // edit: shows text, takes none
  kDigitsOnly = 1u << 3,     // edit: takes digits only
  kNotifyChange = 1u << 4,   // edit: each text change runs its command
  kDefaultButton = 1u << 5,  // push button run by the Enter key
  kSorted = 1u << 6,         // combo box keeps its items sorted
};

// Dialog units: x by a quarter, y by an eighth of the dialog font's
// average character cell.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct Control {
  int id = kStatic;
  ControlKind kind = ControlKind::kLabel;
  std::string_view caption;
  Rect rect;
  unsigned flags = kNone;
  // Radio buttons: 0 = checked only by the program (a click changes
  // nothing by itself); n > 0 = the window keeps group n exclusive.
  int radio_group = 0;
};

// An item of a drop-down; id 0 is a separator line.
struct MenuItem {
  int id = 0;
  std::string_view text;
  bool grayed = false;
};
inline constexpr MenuItem kMenuSeparator{};

// One entry of the menu bar: a drop-down with items, or a command of its own
// on the bar itself (command_id != 0, no items).
struct MenuEntry {
  std::string_view title;
  int command_id = 0;
  std::span<const MenuItem> items;
};

struct Menu {
  int id = 0;
  std::span<const MenuEntry> entries;
};

struct DialogTemplate {
  int id = 0;
  std::string_view caption;
  int width = 0;   // dialog units
  int height = 0;  // dialog units
  std::string_view font;
  int font_points = 8;
  std::span<const Control> controls;
  const Menu* menu = nullptr;
  bool centered = true;
};

// The control with `id` in the template, or nullptr.
const Control* FindControl(const DialogTemplate& dialog, int id);

}  // namespace orv::resources
