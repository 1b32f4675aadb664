#include "gui/digits_validator.h"

namespace orv::gui {
namespace {

bool IsDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

}  // namespace

QValidator::State DigitsValidator::validate(QString& input, int&) const {
  for (QChar c : input) {
    // A text that a check refused makes Qt stop checking what is typed, so
    // the program's own characters must pass.
    if (!IsDigit(c) && input.count(c) > program_text_.count(c)) return Invalid;
  }
  return Acceptable;
}

}  // namespace orv::gui
