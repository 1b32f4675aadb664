/*
 * Runs a command and turns link::LineFailed into an error box and a false result, closing the port
 * before the box appears. Other exceptions pass through to the caller.
 */
#include "protocol/line_failure.h"

namespace orv::protocol {

bool RunStoppingOnLineFailure(link::Link& link, shell::Shell& shell,
                              const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (const link::LineFailed& failure) {
    link.ClosePort();
    link.state().command_cut_off = true;
    shell.ClearStatusField();
    shell.SetErrorText(kLineFailedText);
    shell.SetErrorDetail(failure.reason);
    shell.ShowErrorText(nullptr);
    return false;
  }
}

}  // namespace orv::protocol
