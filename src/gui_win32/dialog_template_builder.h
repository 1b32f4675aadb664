// A dialog template of resources/ as the in-memory DLGTEMPLATE the dialog
// manager builds windows from: the same dialog units, the template's font
// (DS_SETFONT), and per control kind the window class and styles a resource
// compiler gives it:
//
//   group box  BUTTON BS_GROUPBOX          label  STATIC SS_LEFT | SS_NOPREFIX
//   edit       EDIT   ES_AUTOHSCROLL (+ ES_READONLY, ES_NUMBER), sunken
//   push       BUTTON BS_PUSHBUTTON / BS_DEFPUSHBUTTON
//   check box  BUTTON BS_AUTOCHECKBOX
//   radio      BUTTON BS_RADIOBUTTON (checked by the program only), or
//              BS_AUTORADIOBUTTON in a WS_GROUP run (kept exclusive)
//   combo box  COMBOBOX CBS_DROPDOWN | CBS_AUTOHSCROLL (+ CBS_SORT)
//   bitmap     STATIC SS_OWNERDRAW (the window paints the logo)
//
// The menu is not part of the template: the window sets it from its data.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/dialog_template.h"

namespace orv::gui_win32 {

// The window class atoms of the predefined controls.
enum class ControlClass : std::uint16_t {
  kButton = 0x0080,
  kEdit = 0x0081,
  kStatic = 0x0082,
  kComboBox = 0x0085,
};

struct ControlStyle {
  ControlClass window_class = ControlClass::kStatic;
  std::uint32_t style = 0;
  std::uint32_t ex_style = 0;
};

// The class and styles of control `index` of the template (the run of
// grouped radios it belongs to decides WS_GROUP).
ControlStyle StyleOf(const resources::DialogTemplate& dialog, std::size_t index);

// The DLGTEMPLATE and its DLGITEMTEMPLATEs; the vector's data is suitably
// aligned for DialogBoxIndirectParamW.
std::vector<std::uint32_t> BuildDialogTemplate(const resources::DialogTemplate& dialog);

}  // namespace orv::gui_win32
