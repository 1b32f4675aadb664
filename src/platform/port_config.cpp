/*
 * Keeps the COM-name mapping as text. Reading runs each entry through ParsePortDevice as a check
 * but stores the DEVICE text, so writing can put the same form back; applying reads the whole file
 * first, then parses the checked entries into the caller's maps. Reading and writing both finish
 * aside, in a copy or a temporary file, before they replace what was there.
 */
#include "platform/port_config.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/ftdi_ports.h"
#include "platform/utf8_path.h"

namespace orv::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConfigFile = "orventa/ports.conf";
constexpr const char* kHeader =
    "# COM names and the devices they open, as orventa --port-device takes them.\n";

bool Set(const char* value) {
  return value != nullptr && *value != '\0';
}

std::string Trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const std::size_t last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

}  // namespace

std::string PortConfigPath(const char* xdg_config_home, const char* home) {
  // A leading '/' is enough by itself, because std::filesystem on Windows calls a path absolute
  // only with a drive or share.
  if (Set(xdg_config_home) &&
      (*xdg_config_home == '/' || fs::path(xdg_config_home).is_absolute())) {
    return Utf8String(Utf8Path(xdg_config_home) / kConfigFile);
  }
  if (Set(home)) return Utf8String(Utf8Path(home) / ".config" / kConfigFile);
  return {};
}

bool ReadPortConfig(const std::string& path, std::map<std::string, std::string>* mapping,
                    std::string* error) {
  std::error_code missing;
  // Only a plain "not there" counts as empty; if the check itself fails, `missing` is set and the
  // open below decides.
  if (!fs::exists(Utf8Path(path), missing) && !missing) return true;
  std::ifstream in(path);
  if (!in) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  // A copy, so that a bad line further down leaves `mapping` untouched.
  std::map<std::string, std::string> read = *mapping;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string entry = Trimmed(line);
    if (entry.empty() || entry.front() == '#') continue;
    // Checked as --port-device checks it; the COM name comes back in its
    // one spelling ("com1" is COM1).
    std::map<std::string, std::string> paths;
    std::map<std::string, FtdiSelector> chips;
    std::string reason;
    if (!ParsePortDevice(entry, &paths, &chips, &reason)) {
      *error = path + ", line " + std::to_string(number) + ": " + reason;
      return false;
    }
    const std::string com_name = paths.empty() ? chips.begin()->first : paths.begin()->first;
    // "com1=ftdi" is stored as "ftdi" under COM1; a later line for COM1 replaces it.
    read[com_name] = entry.substr(entry.find('=') + 1);
  }
  *mapping = std::move(read);
  return true;
}

bool ApplyPortConfig(const std::string& path, std::map<std::string, std::string>* devices,
                     std::map<std::string, FtdiSelector>* ftdi, std::string* error) {
  std::map<std::string, std::string> mapping;
  if (!ReadPortConfig(path, &mapping, error)) return false;
  for (const auto& [com_name, device] : mapping) {
    // Read back as checked: no line fails here.
    ParsePortDevice(com_name + "=" + device, devices, ftdi, error);
  }
  return true;
}

bool WritePortConfig(const std::string& path, const std::map<std::string, std::string>& mapping,
                     std::string* error) {
  std::error_code failure;
  fs::create_directories(Utf8Path(path).parent_path(), failure);
  if (failure) {
    *error = "cannot make the folder of " + path + ": " + failure.message();
    return false;
  }
  // In the same folder, so that the rename stays within one file system.
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    // Comments a user added to the old file are lost, as the mapping holds entries only.
    out << kHeader;
    for (const auto& [com_name, device] : mapping) out << com_name << '=' << device << '\n';
    // Output is buffered, so a full disk may show only after the flush.
    out.flush();
    if (!out) {
      *error = "cannot write " + temporary;
      fs::remove(Utf8Path(temporary), failure);
      return false;
    }
  }
  fs::rename(Utf8Path(temporary), Utf8Path(path), failure);
  if (failure) {
    *error = "cannot replace " + path + ": " + failure.message();
    fs::remove(Utf8Path(temporary), failure);
    return false;
  }
  return true;
}

}  // namespace orv::platform
