// Controller files: a controller's cells and behaviour as a small JSON file.
//
//   { "name": "...", "setup_mode_at_start": false, "decoder_timeout_ms": 100,
//     "cells": { "12": 102, "32": "0x21", ... },
//     "avr": { "present": true, "signature": ["0x1E", "0x93", "0x07"],
//              "calibration": "0xA5", "fuse_high": "0xD9", "fuse_low": "0x3F",
//              "lock": "0xFF", "locked": false,
//              "out_of_step_bits": 0, "out_of_step_starts": 1 },
//     "faults": { "no_adapter": false, "data_stuck_at": 0,
//                 "echo_device": false, "failing_write_cell": 14 } }
//
// "decoder_timeout_ms": bytes of one command farther apart than this
// restart the controller's command decoder (default 100, at most
// kMaxDecoderTimeoutMs). Cells not named are erased (0xFF). Keys and values may be decimal numbers
// or "0x" hexadecimal strings. "avr" and each of its fields are optional
// (defaults: sim::AvrModel); without "out_of_step_starts" every start of the
// chip's programming interface is out of step by "out_of_step_bits".
// "faults" (optional, each field too) makes the adapter or controller fail
// as sim::Faults says: no loop-back, data-in stuck at a level, a device that
// echoes, a cell that does not keep what is written.
#pragma once

#include <optional>
#include <string>

#include "sim/controller.h"

namespace orv::sim {

inline constexpr long kMaxDecoderTimeoutMs = 60'000;

// Parses the JSON text; on failure returns nullopt with a reason in *error.
std::optional<ControllerModel> ParseControllerFile(const std::string& text, std::string* error);
std::optional<ControllerModel> LoadControllerFile(const std::string& path, std::string* error);

// A controller set up with the transmitter, for running without a file.
ControllerModel DefaultControllerModel();

// The controller a window program's --simulate names: the default one when
// `path` is empty, else the file's (nullopt with a reason in *error).
std::optional<ControllerModel> SimulatedControllerModel(const std::string& path,
                                                        std::string* error);

}  // namespace orv::sim
