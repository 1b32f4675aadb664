#include "gui/digits_validator.h"

namespace orv::gui {

QValidator::State DigitsValidator::validate(QString& input, int&) const {
  for (QChar c : input) {
    if (c < u'0' || c > u'9') return Invalid;
  }
  return Acceptable;
}

}  // namespace orv::gui
