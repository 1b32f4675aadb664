/*
 * POSIX systems need no console set-up here, so both members are defaulted.
 */
#include "platform/console.h"

namespace orv::platform {

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

}  // namespace orv::platform
