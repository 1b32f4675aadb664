// Controller files: a controller's cells and behaviour as a small JSON file.
//
//   { "name": "...", "setup_mode_at_start": false,
//     "cells": { "12": 102, "32": "0x21", ... } }
//
// Cells not named are erased (0xFF). Keys and values may be decimal numbers
// or "0x" hexadecimal strings.
#pragma once

#include <optional>
#include <string>

#include "sim/controller.h"

namespace orv::sim {

// Parses the JSON text; on failure returns nullopt with a reason in *error.
std::optional<ControllerModel> ParseControllerFile(const std::string& text, std::string* error);
std::optional<ControllerModel> LoadControllerFile(const std::string& path, std::string* error);

// A controller set up with the transmitter, for running without a file.
ControllerModel DefaultControllerModel();

}  // namespace orv::sim
