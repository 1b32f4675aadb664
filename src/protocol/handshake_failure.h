// Why the handshake got no answer, in words a user can act on, from what
// the link saw: whether the adapter's loop-back answered, the bytes the
// handshakes got, and what they say of the controller's data line (CTS).
// It is the detail beside "no connection!" and "device not supported!".
#pragma once

#include <string>

#include "link/link_state.h"

namespace orv::protocol {

struct HandshakeSeen {
  int first = 0;           // the byte the first handshake got
  int answer = 0;          // the byte the handshake after it got
  bool restarted = false;  // the adapter was checked and the controller restarted between
};

// The reason for a handshake whose `answer` was not the handshake answer.
std::string HandshakeFailure(const link::LinkState& link, const HandshakeSeen& seen);

}  // namespace orv::protocol
