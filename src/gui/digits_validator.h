// Takes nothing but the digits 0-9 (an empty text too), as a digits-only
// edit field of the window system does while the user types.
#pragma once

#include <QValidator>

namespace orv::gui {

class DigitsValidator final : public QValidator {
 public:
  explicit DigitsValidator(QObject* parent) : QValidator(parent) {}
  State validate(QString& input, int& position) const override;
};

}  // namespace orv::gui
