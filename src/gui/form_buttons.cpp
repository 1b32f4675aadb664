/*
 * Makes the control's whole rectangle clickable and holds back Qt's toggle for radios that the
 * program checks.
 */
#include "gui/form_buttons.h"

namespace orv::gui {

FormRadioButton::FormRadioButton(const QString& text, bool program_checked, QWidget* parent)
    : QRadioButton(text, parent), program_checked_(program_checked) {
  setAutoExclusive(false);
}

bool FormRadioButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void FormRadioButton::nextCheckState() {
  // Only the toggle is skipped; the clicked signal still comes, so a handler can run.
  if (!program_checked_) QRadioButton::nextCheckState();
}

bool FormCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

}  // namespace orv::gui
