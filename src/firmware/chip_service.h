// The two service commands that reach the controller's chip through serial
// programming and then talk to its running firmware: the RC-oscillator
// calibration (menu item 1208) and the controller information (1240).
//
// Both set the CurrentWindow to the window they run in (the main window),
// show their own messages and return nothing.
#pragma once

#include "firmware/isp_programmer.h"
#include "protocol/setup_protocol.h"
#include "shell/shell.h"
#include "ui/window.h"

namespace orv::firmware {

// The captions of the boxes that end each command; the command line tells
// the results by them.
inline constexpr const char* kInfoCaption = "Info:";
inline constexpr const char* kCalibratedCaption = "calibration successful!";
inline constexpr const char* kNotCalibratedCaption = "calibration not correct!";

class ChipService {
 public:
  ChipService(IspProgrammer& isp, protocol::SetupProtocol& protocol, shell::Shell& shell)
      : isp_(isp), protocol_(protocol), shell_(shell) {}

  // Reads the chip's calibration byte into cell 15 and reports old and new.
  void CalibrateOscillator(ui::Window& window);
  // Shows the signature with the lock and fuse bits.
  void ControllerInfo(ui::Window& window);

 private:
  IspProgrammer& isp_;
  protocol::SetupProtocol& protocol_;
  shell::Shell& shell_;
};

}  // namespace orv::firmware
