/*
 * Looks up one pair of constants per controller type and divides by it in both directions; an
 * unknown type yields nullopt from the lookup, and both conversions pass it on.
 */
#include "dialogs/rpm_conversion.h"

namespace orv::dialogs {

std::optional<RpmWordConstants> RpmConstantsFor(int controller_type) {
  switch (controller_type) {
    case kTypeRpm20:
      return RpmWordConstants{174666, 19};
    case kTypeRpm21:
      return RpmWordConstants{162366, 22};
    default:
      return std::nullopt;
  }
}

std::optional<int> RpmWordToHz(int controller_type, int word) {
  const std::optional<RpmWordConstants> constants = RpmConstantsFor(controller_type);
  // Rejecting negative words also keeps the divisor positive. kRpmWordNone is not applied here:
  // word 65535 on type 0x20 gives 174666 / 65554 = 2 Hz, not 0.
  if (!constants || word < 0) return std::nullopt;
  return constants->numerator / (word + constants->offset);
}

std::optional<int> HzToRpmWord(int controller_type, int hz) {
  const std::optional<RpmWordConstants> constants = RpmConstantsFor(controller_type);
  if (!constants || hz <= 0) return std::nullopt;
  return constants->numerator / hz - constants->offset;
}

}  // namespace orv::dialogs
