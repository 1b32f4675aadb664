/*
 * Looks up a control of a dialog template by its id, in the order of the template.
 */
#include "resources/dialog_template.h"

namespace orv::resources {

const Control* FindControl(const DialogTemplate& dialog, int id) {
  // Many labels and boxes share kStatic, so it identifies no single control.
  if (id == kStatic) return nullptr;
  for (const Control& control : dialog.controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

}  // namespace orv::resources
