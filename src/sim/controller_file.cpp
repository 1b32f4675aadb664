#include "sim/controller_file.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace orv::sim {
namespace {

using nlohmann::json;

std::optional<long> NumberOf(const json& value) {
  if (value.is_number_integer()) return value.get<long>();
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    try {
      std::size_t used = 0;
      long number = std::stol(text, &used, 0);
      if (used == text.size()) return number;
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<ControllerModel> ParseControllerFile(const std::string& text, std::string* error) {
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    *error = "not a JSON object";
    return std::nullopt;
  }
  ControllerModel model;
  model.name = root.value("name", "");
  model.setup_mode_at_start = root.value("setup_mode_at_start", false);
  if (root.contains("cells")) {
    const json& cells = root["cells"];
    if (!cells.is_object()) {
      *error = "\"cells\" must be an object";
      return std::nullopt;
    }
    for (const auto& [key, value] : cells.items()) {
      std::optional<long> address = NumberOf(json(key));
      std::optional<long> byte = NumberOf(value);
      if (!address || *address < 0 || *address >= kCellCount) {
        *error = "cell \"" + key + "\": no cell address 0..255";
        return std::nullopt;
      }
      if (!byte || *byte < 0 || *byte > 255) {
        *error = "cell \"" + key + "\": value must be 0..255";
        return std::nullopt;
      }
      model.cells[static_cast<std::size_t>(*address)] = static_cast<std::uint8_t>(*byte);
    }
  }
  return model;
}

std::optional<ControllerModel> LoadControllerFile(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot open " + path;
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::optional<ControllerModel> model = ParseControllerFile(text.str(), error);
  if (!model) *error = path + ": " + *error;
  return model;
}

ControllerModel DefaultControllerModel() {
  ControllerModel model;
  model.name = "ControllerType 0x21, firmware 05, 16 MHz";
  auto set = [&model](int cell, int value) {
    model.cells[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(value);
  };
  // RC pulse widths in 0.5 us: stop 2200 (1.10 ms), neutral 3000, full 3800.
  set(4, 2200 & 0xFF); set(5, 2200 >> 8);
  set(6, 3000 & 0xFF); set(7, 3000 >> 8);
  set(8, 3800 & 0xFF); set(9, 3800 >> 8);
  set(10, 0x99);  // timing by hand, RPM limit, active free wheeling, blocked-motor protection
  set(11, 0);
  set(12, 102);   // set up with the transmitter
  set(13, 0x01);  // RC setup allowed
  set(14, 10);
  set(15, 0xA5);
  set(16, 10);    // 7.8 kHz at 16 MHz
  set(17, 0);
  set(18, 4);     // 15,0 degrees
  set(19, 20);
  set(20, 3);
  set(21, 255);   // NiCd/NiMH 0.8 V per cell
  set(22, 2);     // reduce power
  set(23, 3); set(24, 0); set(25, 1);
  set(26, 2);
  set(27, 0x03); set(28, 0xE8);  // RPM control word 1000
  set(30, 16);
  set(31, 0x1F);
  set(32, 0x21); set(33, 0x05);
  set(34, 0);
  set(35, 0x20);
  set(36, 5); set(37, 3);
  set(41, 255);   // model memory 1 empty
  set(51, 255);   // model memory 2 empty
  return model;
}

}  // namespace orv::sim
