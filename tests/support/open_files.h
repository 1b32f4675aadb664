// How many files this process holds open, to check that an operation
// closes what it opened. Only differences between two counts mean anything.
#pragma once

namespace orv::testing {

int OpenFileDescriptors();

}  // namespace orv::testing
