/*
 * Turns a dialog description into the stream of 16-bit words that the dialog manager parses: one
 * header, then one item per control. BuildDialogTemplate writes both through TemplateWriter and
 * takes a control's class and styles from StyleOf, which adds the child, visible, disabled and
 * group bits to what KindStyle gives for the kind. The order of the writes is the format itself:
 * fields carry no tags, so one left out or swapped shifts whatever follows it.
 */
#include "gui_win32/dialog_template_builder.h"

#include <string>

#include "gui_win32/wide_text.h"
#include "gui_win32/windows_api.h"

namespace orv::gui_win32 {
namespace {

using resources::Control;
using resources::ControlKind;

// In an item's class field this word announces a class atom in the next word, instead of a class
// name as text.
constexpr std::uint16_t kClassOrdinal = 0xFFFF;
constexpr int kDefaultPoints = 8;

bool Has(const Control& control, unsigned flag) {
  return (control.flags & flag) != 0;
}

// A radio with group 0 or less counts as ungrouped, so two such neighbours never form a run.
bool IsGroupedRadio(const Control& control) {
  return control.kind == ControlKind::kRadioButton && control.radio_group > 0;
}

// Writes 16-bit units; items start on 32-bit boundaries.
class TemplateWriter {
 public:
  void Word(std::uint16_t value) { words_.push_back(value); }
  // Low half first, as a little-endian 32-bit value lies in memory: 0x00010002 goes out as 0x0002,
  // then 0x0001.
  void Dword(std::uint32_t value) {
    Word(static_cast<std::uint16_t>(value & 0xFFFF));
    Word(static_cast<std::uint16_t>(value >> 16));
  }
  void Short(int value) { Word(static_cast<std::uint16_t>(static_cast<std::int16_t>(value))); }
  // The closing zero is written for an empty text too; the reader needs it to find the next field.
  void Text(std::string_view utf8) {
    for (wchar_t unit : Widen(utf8)) Word(static_cast<std::uint16_t>(unit));
    Word(0);
  }
  // Counts from the start of the stream, which is enough because Finish hands the words out in
  // 32-bit units.
  void AlignToDword() {
    if (words_.size() % 2 != 0) Word(0);
  }
  // The padding makes the count even, so the pairs below never read past the end. The words
  // 0x1234, 0x5678 become 0x56781234, which little-endian memory holds in the order they were
  // written.
  std::vector<std::uint32_t> Finish() {
    AlignToDword();
    std::vector<std::uint32_t> out(words_.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i] = static_cast<std::uint32_t>(words_[2 * i]) |
               (static_cast<std::uint32_t>(words_[2 * i + 1]) << 16);
    }
    return out;
  }

 private:
  std::vector<std::uint16_t> words_;
};

ControlStyle KindStyle(const Control& control) {
  switch (control.kind) {
    case ControlKind::kGroupBox:
      return {ControlClass::kButton, BS_GROUPBOX, 0};
    case ControlKind::kLabel:
      return {ControlClass::kStatic, SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::kEdit: {
      std::uint32_t style = ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
      if (Has(control, resources::kReadOnly)) style |= ES_READONLY;
      if (Has(control, resources::kDigitsOnly)) style |= ES_NUMBER;
      return {ControlClass::kEdit, style, WS_EX_CLIENTEDGE};
    }
    case ControlKind::kPushButton:
      return {ControlClass::kButton,
              static_cast<std::uint32_t>(Has(control, resources::kDefaultButton) ? BS_DEFPUSHBUTTON
                                                                                 : BS_PUSHBUTTON) |
                  WS_TABSTOP,
              0};
    case ControlKind::kCheckBox:
      return {ControlClass::kButton, BS_AUTOCHECKBOX | WS_TABSTOP, 0};
    case ControlKind::kRadioButton:
      return {ControlClass::kButton,
              static_cast<std::uint32_t>(IsGroupedRadio(control) ? BS_AUTORADIOBUTTON
                                                                 : BS_RADIOBUTTON) |
                  WS_TABSTOP,
              0};
    case ControlKind::kComboBox: {
      std::uint32_t style = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
      if (Has(control, resources::kSorted)) style |= CBS_SORT;
      return {ControlClass::kComboBox, style, 0};
    }
    case ControlKind::kBitmap:
      return {ControlClass::kStatic, SS_OWNERDRAW, 0};
  }
  // Reached only by a kind outside the cases above: a plain static control with no styles of its
  // own.
  return {};
}

// DS_SETFONT announces the point size and font name after the caption. The bit and those two
// writes in BuildDialogTemplate must stay together, or the items are read from the wrong place.
std::uint32_t DialogStyle(const resources::DialogTemplate& dialog) {
  std::uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK;
  if (dialog.centered) style |= DS_CENTER;
  return style;
}

}  // namespace

ControlStyle StyleOf(const resources::DialogTemplate& dialog, std::size_t index) {
  const Control& control = dialog.controls[index];
  ControlStyle style = KindStyle(control);
  style.style |= WS_CHILD;
  if (!Has(control, resources::kHidden)) style.style |= WS_VISIBLE;
  if (Has(control, resources::kDisabled)) style.style |= WS_DISABLED;
  // Every control starts a group of its own, except a grouped radio that
  // follows one of its group: the dialog manager keeps such a run exclusive.
  const bool continues_run = index > 0 && IsGroupedRadio(control) &&
                             IsGroupedRadio(dialog.controls[index - 1]) &&
                             dialog.controls[index - 1].radio_group == control.radio_group;
  // Radios of groups 1, 1, 2 in a row: the first and third get WS_GROUP, the second does not. A
  // label between two radios of one group would split them into two runs.
  if (!continues_run) style.style |= WS_GROUP;
  return style;
}

std::vector<std::uint32_t> BuildDialogTemplate(const resources::DialogTemplate& dialog) {
  TemplateWriter out;
  out.Dword(DialogStyle(dialog));
  out.Dword(0);
  // Must equal the number of items the loop below writes, since the dialog manager reads that
  // many.
  out.Word(static_cast<std::uint16_t>(dialog.controls.size()));
  out.Short(0);
  out.Short(0);
  out.Short(dialog.width);
  out.Short(dialog.height);
  out.Word(0);  // no menu: the window sets its own
  out.Word(0);  // the dialog class
  out.Text(dialog.caption);
  out.Word(
      static_cast<std::uint16_t>(dialog.font_points > 0 ? dialog.font_points : kDefaultPoints));
  out.Text(dialog.font);

  for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
    const Control& control = dialog.controls[i];
    const ControlStyle style = StyleOf(dialog, i);
    // The caption of the item before may end on an odd word, so the padding is decided here,
    // before each item, and not by a fixed amount.
    out.AlignToDword();
    out.Dword(style.style);
    out.Dword(style.ex_style);
    out.Short(control.rect.x);
    out.Short(control.rect.y);
    out.Short(control.rect.width);
    out.Short(control.rect.height);
    // kStatic (-1) is the classic "no id", 0xFFFF.
    out.Word(static_cast<std::uint16_t>(control.id));
    out.Word(kClassOrdinal);
    out.Word(static_cast<std::uint16_t>(style.window_class));
    out.Text(control.caption);
    out.Word(0);  // no creation data
  }
  return out.Finish();
}

}  // namespace orv::gui_win32
