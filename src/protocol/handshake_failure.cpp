/*
 * Chooses the explanation for a failed handshake by ruling out cases in order. An echoed request
 * comes first, then a failure without a restart in between, then garbled bits, and last a data
 * line stuck at one level. Each text names the port and shows the bytes received, so the order of
 * the tests decides what the user is told.
 */
#include "protocol/handshake_failure.h"

#include "protocol/setup_protocol.h"
#include "shell/text_format.h"

namespace orv::protocol {
namespace {

// Shows the low eight bits only, so -1 prints as 0xFF.
std::string Hex(int byte) {
  return shell::FormatInt("0x%02X", byte & 0xFF);
}

// "COM1 (/dev/ttyUSB0)", or "the parallel port at 0x378".
std::string Where(const link::LinkState& link) {
  if (link.port_kind == link::PortKind::kParallel) {
    return "the parallel port at " + shell::FormatInt("0x%03X", link.parallel_base);
  }
  std::string where = link.port_name;
  // The link may have no open port, and then the name stands alone.
  if (link.port != nullptr && !link.port->Device().empty()) {
    where += " (" + link.port->Device() + ")";
  }
  return where;
}

// What the loop-back showed, or that there is none to look at.
std::string AdapterSeen(const link::LinkState& link) {
  if (link.port_kind == link::PortKind::kParallel) {
    return "The adapter on " + Where(link) + " cannot be checked: it has no loop-back. ";
  }
  return "The adapter on " + Where(link) + " answers: DSR follows DTR. ";
}

}  // namespace

std::string HandshakeFailure(const link::LinkState& link, const HandshakeSeen& seen) {
  const std::string expected = " where a controller in setup mode sends " + Hex(kHandshakeAnswer);
  const std::string unstable =
      "the link to the controller is too slow or unstable on " + Where(link);
  const std::string cable =
      "A long or loose cable, or a port too slow for the adapter, does this: check the cable and "
      "try again.";
  // Tested before `restarted`, since an echo means the same with or without a restart.
  if (seen.answer == kHandshakeRequest) {
    return "The adapter on " + Where(link) + " got the handshake request (" +
           Hex(kHandshakeRequest) +
           ") back as its answer: the device behind it echoes what it receives. It is not a "
           "controller this program sets up, or its firmware is not running.";
  }
  // Only this case uses `first`: the controller did answer once, so the connection is blamed
  // rather than power or wiring.
  if (!seen.restarted) {
    return "The controller answered the first handshake (" + Hex(seen.first) +
           ") but not the one right after it (" + Hex(seen.answer) + expected + "): " + unstable +
           ". " + cable;
  }
  const std::string restart = "after a restart through the reset line the controller ";
  const int answer = seen.answer & 0xFF;
  // Eight equal bits mean the data line never moved. Any other byte, such as 0x55, has both levels
  // in it, so something was sent but arrived wrong.
  if (answer != 0x00 && answer != 0xFF) {
    return AdapterSeen(link) + "But " + unstable + ": " + restart + "answered the handshake with " +
           Hex(seen.answer) + expected + ", the bits came garbled. " + cable;
  }
  // Data in stuck at one level.
  const bool low = answer == 0x00;
  return AdapterSeen(link) + "But " + restart +
         "sent nothing back: its data line to the PC (CTS) stayed " + (low ? "low" : "high") +
         " through the handshake (" + Hex(seen.answer) + expected + "). " +
         (low ? "Is the controller connected to the adapter and powered (its battery plugged "
                "in)? Then try again."
              : "A controller without power or without running firmware, or a cable with its "
                "lines crossed, looks like this: check the cable to the controller and its "
                "battery, then try again.");
}

}  // namespace orv::protocol
