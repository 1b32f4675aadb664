// Radio buttons and check boxes that behave like the window system's:
// a click anywhere on the control's rectangle counts (Qt's own buttons take
// only the indicator and the label), and a radio button may be "checked by
// the program": a click then leaves its check mark alone and only the
// command handler changes it.
#pragma once

#include <QCheckBox>
#include <QRadioButton>

namespace orv::gui {

class FormRadioButton final : public QRadioButton {
 public:
  // Radios are never auto-exclusive: grouped ones get a QButtonGroup, and
  // program-checked ones must be uncheckable by the program.
  FormRadioButton(const QString& text, bool program_checked, QWidget* parent);

  bool program_checked() const { return program_checked_; }

 protected:
  bool hitButton(const QPoint& pos) const override;
  void nextCheckState() override;

 private:
  bool program_checked_;
};

// Toggles itself on a click; the window runs its command afterwards.
class FormCheckBox final : public QCheckBox {
 public:
  FormCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

 protected:
  bool hitButton(const QPoint& pos) const override;
};

}  // namespace orv::gui
