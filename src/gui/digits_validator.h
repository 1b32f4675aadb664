// Lets the user type nothing but the digits 0-9, as a digits-only edit field
// of the window system does, whatever text the program put there.
//
// The program's text is taken as it is (" 10", " "); the user may delete
// its other characters and add digits, never add anything else. A text is
// acceptable while each non-digit in it occurs at most as often as in the
// program's last text.
#pragma once

#include <QString>
#include <QValidator>

namespace orv::gui {

class DigitsValidator final : public QValidator {
  Q_OBJECT

 public:
  explicit DigitsValidator(QObject* parent) : QValidator(parent) {}

  // Call before the program sets the field's text to `text`.
  void SetProgramText(const QString& text) { program_text_ = text; }

  State validate(QString& input, int& position) const override;

 private:
  QString program_text_;
};

}  // namespace orv::gui
