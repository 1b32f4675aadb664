/*
 * Turns the JSON text of a controller file into a ControllerModel for the emulator. Parsing starts
 * from a default-constructed model and overwrites only what the text names, so an absent key keeps
 * the struct's default. The "avr" and "faults" helpers write straight into the model's sub-structs
 * and answer false with a reason in *error. The top-level parser turns that into nullopt, so a
 * half-filled model is dropped and never returned. Unknown keys are an error inside "faults" but
 * are ignored at the top level and inside "avr".
 */
#include "sim/controller_file.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace orv::sim {
namespace {

using nlohmann::json;

// Takes a JSON integer, or a string that is a number from its first digit to its end. Base 0 lets
// the prefix choose: "0x21" gives 33, "33" gives 33, and a leading zero means octal, so "010"
// gives 8. A fraction such as 12.0 is not an integer in JSON terms and gives nullopt. Range checks
// are left to the caller.
std::optional<long> NumberOf(const json& value) {
  if (value.is_number_integer()) return value.get<long>();
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    // stol stops at the first character it cannot use, so "12a" sets used to 2 of 3 characters and
    // is refused. It throws when there are no digits or the value does not fit a long, and both
    // cases end as nullopt.
    try {
      std::size_t used = 0;
      long number = std::stol(text, &used, 0);
      if (used == text.size()) return number;
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

// The optional "avr" object: the chip's serial programming side.
bool ParseAvr(const json& avr, AvrModel* model, std::string* error) {
  if (!avr.is_object()) {
    *error = "\"avr\" must be an object";
    return false;
  }
  // An absent key counts as success and leaves *out alone, which keeps the AvrModel default. The
  // contains test must come first, because operator[] on a const json needs the key to exist.
  auto byte_field = [&](const char* key, std::uint8_t* out) {
    if (!avr.contains(key)) return true;
    std::optional<long> value = NumberOf(avr[key]);
    if (!value || *value < 0 || *value > 255) {
      *error = std::string("avr \"") + key + "\": value must be 0..255";
      return false;
    }
    *out = static_cast<std::uint8_t>(*value);
    return true;
  };
  auto flag_field = [&](const char* key, bool* out) {
    if (!avr.contains(key)) return true;
    if (!avr[key].is_boolean()) {
      *error = std::string("avr \"") + key + "\": must be true or false";
      return false;
    }
    *out = avr[key].get<bool>();
    return true;
  };
  // The chain stops at the first field that fails, so *error names that field. Fields before it
  // are already stored in *model, which is harmless as the caller gives up the whole model.
  if (!flag_field("present", &model->present) || !flag_field("locked", &model->locked) ||
      !byte_field("calibration", &model->calibration) ||
      !byte_field("fuse_high", &model->fuse_high) || !byte_field("fuse_low", &model->fuse_low) ||
      !byte_field("lock", &model->lock)) {
    return false;
  }
  if (avr.contains("signature")) {
    const json& signature = avr["signature"];
    // The length must match before the loop indexes by the model's own size.
    if (!signature.is_array() || signature.size() != model->signature.size()) {
      *error = "avr \"signature\": must be three bytes";
      return false;
    }
    for (std::size_t i = 0; i < model->signature.size(); ++i) {
      std::optional<long> value = NumberOf(signature[i]);
      if (!value || *value < 0 || *value > 255) {
        *error = "avr \"signature\": must be three bytes";
        return false;
      }
      model->signature[i] = static_cast<std::uint8_t>(*value);
    }
  }
  if (avr.contains("out_of_step_bits")) {
    std::optional<long> bits = NumberOf(avr["out_of_step_bits"]);
    if (!bits || *bits < 0 || *bits > 31) {
      *error = "avr \"out_of_step_bits\": must be 0..31";
      return false;
    }
    model->out_of_step_bits = static_cast<int>(*bits);
  }
  if (avr.contains("out_of_step_starts")) {
    std::optional<long> starts = NumberOf(avr["out_of_step_starts"]);
    // The upper limit also keeps the value within int for the cast below.
    if (!starts || *starts < 0 || *starts > 1'000'000) {
      *error = "avr \"out_of_step_starts\": must be a count";
      return false;
    }
    model->out_of_step_starts = static_cast<int>(*starts);
  }
  return true;
}

// The optional "faults" object: what goes wrong, so that a user can see
// each failure message on the emulator.
bool ParseFaults(const json& faults, Faults* model, std::string* error) {
  if (!faults.is_object()) {
    *error = "\"faults\" must be an object";
    return false;
  }
  // Walking the keys that are present, instead of asking for the known ones, lets a misspelt fault
  // be reported in the last branch. The other members of Faults, such as scripted_replies, cannot
  // be set from a file.
  for (const auto& [key, value] : faults.items()) {
    // The two flags share one check; the conditional expression below picks which member is
    // assigned.
    if (key == "no_adapter" || key == "echo_device") {
      if (!value.is_boolean()) {
        *error = "faults \"" + key + "\": must be true or false";
        return false;
      }
      (key == "no_adapter" ? model->no_adapter : model->echo_device) = value.get<bool>();
    } else if (key == "data_stuck_at") {
      // 0 is a real setting here, a line stuck low, and differs from leaving the key out, which
      // leaves the optional empty and the fault off.
      const std::optional<long> level = NumberOf(value);
      if (!level || (*level != 0 && *level != 1)) {
        *error = "faults \"data_stuck_at\": must be 0 or 1";
        return false;
      }
      model->data_stuck_at = static_cast<int>(*level);
    } else if (key == "failing_write_cell") {
      const std::optional<long> cell = NumberOf(value);
      if (!cell || *cell < 0 || *cell >= kCellCount) {
        *error = "faults \"failing_write_cell\": no cell address 0..255";
        return false;
      }
      model->failing_write_cell = static_cast<int>(*cell);
    } else {
      *error = "faults \"" + key +
               "\": not a fault (no_adapter, data_stuck_at, echo_device, failing_write_cell)";
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<ControllerModel> ParseControllerFile(const std::string& text, std::string* error) {
  // With exceptions switched off, malformed text comes back as a discarded value instead of a
  // throw. Valid JSON that is not an object, such as a list, is refused with it.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    *error = "not a JSON object";
    return std::nullopt;
  }
  ControllerModel model;
  if (root.contains("name")) {
    if (!root["name"].is_string()) {
      *error = "\"name\": must be a string";
      return std::nullopt;
    }
    model.name = root["name"].get<std::string>();
  }
  if (root.contains("setup_mode_at_start")) {
    if (!root["setup_mode_at_start"].is_boolean()) {
      *error = "\"setup_mode_at_start\": must be true or false";
      return std::nullopt;
    }
    model.setup_mode_at_start = root["setup_mode_at_start"].get<bool>();
  }
  if (root.contains("cells")) {
    const json& cells = root["cells"];
    if (!cells.is_object()) {
      *error = "\"cells\" must be an object";
      return std::nullopt;
    }
    for (const auto& [key, value] : cells.items()) {
      // JSON keys are strings, so the key is wrapped as a JSON value to get the same number rules
      // as the cell's content. "0x20" and "32" therefore both name cell 32. Should both appear,
      // the keys are visited in sorted order and "32", coming later, wins.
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
  if (root.contains("decoder_timeout_ms")) {
    std::optional<long> ms = NumberOf(root["decoder_timeout_ms"]);
    if (!ms || *ms < 1 || *ms > kMaxDecoderTimeoutMs) {
      *error = "\"decoder_timeout_ms\": must be 1.." + std::to_string(kMaxDecoderTimeoutMs);
      return std::nullopt;
    }
    // Widened before multiplying: the longest timeout, 60,000 ms, is 60,000,000,000 ns and does
    // not fit 32 bits.
    model.command_timeout_ns = static_cast<std::uint64_t>(*ms) * 1'000'000;
  }
  if (root.contains("avr") && !ParseAvr(root["avr"], &model.avr, error)) return std::nullopt;
  if (root.contains("faults") && !ParseFaults(root["faults"], &model.faults, error)) {
    return std::nullopt;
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
  // An empty file yields empty text, which fails in the parser as "not a JSON object" and gets the
  // path put in front like other parse errors.
  std::optional<ControllerModel> model = ParseControllerFile(text.str(), error);
  if (!model) *error = path + ": " + *error;
  return model;
}

// Cells not set here stay 0xFF from the constructor, for example 29 and 38 to 40. The pulse widths
// are stored low byte first: 2200 is 0x0898, so cell 4 gets 0x98 and cell 5 gets 0x08. The RPM
// control word goes the other way, with the high byte 0x03 in cell 27 and 0xE8 in cell 28.
ControllerModel DefaultControllerModel() {
  ControllerModel model;
  model.name = "ControllerType 0x21, firmware 05, 16 MHz";
  // The cast keeps only the low eight bits, so a wider value has to be split by the caller.
  auto set = [&model](int cell, int value) {
    model.cells[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(value);
  };
  // RC pulse widths in 0.5 us: stop 2200 (1.10 ms), neutral 3000, full 3800.
  set(4, 2200 & 0xFF);
  set(5, 2200 >> 8);
  set(6, 3000 & 0xFF);
  set(7, 3000 >> 8);
  set(8, 3800 & 0xFF);
  set(9, 3800 >> 8);
  set(10, 0x99);  // timing by hand, RPM limit, active free wheeling, blocked-motor protection
  set(11, 0);
  set(12, 102);   // set up with the transmitter
  set(13, 0x01);  // RC setup allowed
  set(14, 10);
  set(15, 0xA5);
  set(16, 10);  // 7.8 kHz at 16 MHz
  set(17, 0);
  set(18, 4);  // 15,0 degrees
  set(19, 20);
  set(20, 3);
  set(21, 255);  // NiCd/NiMH 0.8 V per cell
  set(22, 2);    // reduce power
  set(23, 3);
  set(24, 0);
  set(25, 1);
  set(26, 2);
  set(27, 0x03);
  set(28, 0xE8);  // RPM control word 1000
  set(30, 16);
  set(31, 0x1F);
  set(32, 0x21);
  set(33, 0x05);
  set(34, 0);
  set(35, 0x20);
  set(36, 5);
  set(37, 3);
  set(41, 255);  // model memory 1 empty
  set(51, 255);  // model memory 2 empty
  return model;
}

std::optional<ControllerModel> SimulatedControllerModel(const std::string& path,
                                                        std::string* error) {
  // This branch cannot fail and leaves *error untouched.
  if (path.empty()) return DefaultControllerModel();
  return LoadControllerFile(path, error);
}

}  // namespace orv::sim
