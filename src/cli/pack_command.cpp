// orventa pack IMAGE --version HHHH [--version2 HHHH] [--scramble 0x20|0x21]
//
// For whoever builds controller firmware: turns an Intel HEX file or a raw
// binary into an update file named for the controller versions it fits.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>

#include "cli/cli11.h"
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "firmware/update_packer.h"
#include "platform/utf8_path.h"
#include "protocol/parameter_map.h"
#include "shell/bounded_file.h"
#include "shell/text_format.h"

namespace orv::cli {
namespace {

// The boot loader selects pages by one byte: 256 pages of 64 bytes.
constexpr std::uint32_t kFirstAddressPastBootLoader = 0x4000;
constexpr char kNamePrefix = 'V';
// The largest image files read: a binary holds at most the flash below the
// boot loader; an Intel HEX file of it, in records of 8 bytes or more, stays
// below 64 KiB.
constexpr std::size_t kMaxBinaryBytes = kFirstAddressPastBootLoader;
constexpr std::size_t kMaxHexBytes = 64 * 1024;

// 1 to 4 hex digits and nothing else: the number reader alone would also
// take a sign ("-1" as FFFF), blanks and a 0x.
std::optional<std::uint16_t> ParseVersion(const std::string& text) {
  // The limit of four digits keeps the value within 0xFFFF, so the narrowing cast at the end loses
  // nothing: "2005" gives 0x2005, while "12005" is refused here.
  if (text.empty() || text.size() > 4) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(),
                   [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
    return std::nullopt;
  }
  std::size_t used = 0;
  unsigned long value = 0;
  try {
    value = std::stoul(text, &used, 16);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (used != text.size()) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// Walks both strings from their ends and ignores case, so "FW.HEX" ends with ".hex". The length
// test has to come first: std::equal takes its count from the tail alone and would run past the
// front of a shorter text.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         std::equal(tail.rbegin(), tail.rend(), text.rbegin(),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// Check settles the option texts before Run is called; Run then dereferences the results of
// ParseVersion without testing them again. A new option that Run parses this way needs its own
// test in Check.
class PackCommand final : public Command {
 public:
  const char* name() const override { return "pack"; }
  const char* summary() const override {
    return "Make an update file from an Intel HEX file or a binary image";
  }
  void AddOptions(CLI::App& command) override {
    command.add_option("IMAGE", image_, "Intel HEX (.hex, .ihx) or raw binary")->required();
    command
        .add_option("--version", version_, "Controller version it fits, 1 to 4 hex digits (2005)")
        ->required();
    command.add_option("--version2", version2_, "A second controller version it fits");
    command.add_option("--scramble", scramble_,
                       "Scrambled file for ControllerType 0x20 or 0x21 (default: plain)");
    command.add_option("--base", base_, "Load address of a binary image, hex (default 0)");
    command.add_option("--output-dir", output_dir_, "Where to write the file (default: .)");
  }
  // Returns the message for the first problem found, or an empty string when the options can be
  // used.
  std::string Check() override {
    if (!ParseVersion(version_)) return "pack: --version: 1 to 4 hex digits, e.g. 2005";
    if (!version2_.empty() && !ParseVersion(version2_)) {
      return "pack: --version2: 1 to 4 hex digits, e.g. 2105";
    }
    if (!scramble_.empty() && scramble_ != "0x20" && scramble_ != "0x21") {
      return "pack: --scramble: 0x20 or 0x21";
    }
    // The base shares the version's syntax, so "0x100" is refused and "100" means 0x100. Values up
    // to FFFF pass here; whether the image then fits the flash is decided in Run, once its last
    // address is known.
    if (!base_.empty() && !ParseVersion(base_)) return "pack: --base: 1 to 4 hex digits";
    // Opens the image just to see that it can be read; the temporary stream closes again at the
    // end of the condition.
    if (!std::ifstream(image_, std::ios::binary)) return "pack: " + image_ + ": cannot be read";
    if (!output_dir_.empty()) {
      std::error_code error;
      // The overload with an error code does not throw for a path that is missing; the status then
      // says so and the next test turns it into a message.
      const std::filesystem::file_status status = std::filesystem::status(output_dir_, error);
      if (!std::filesystem::exists(status)) {
        return "pack: --output-dir: " + output_dir_ + " does not exist";
      }
      if (!std::filesystem::is_directory(status)) {
        return "pack: --output-dir: " + output_dir_ + " is not a folder";
      }
    }
    return {};
  }
  int Run(Context& context) override {
    // The file name alone decides the format: anything that does not end in .hex or .ihx is taken
    // as raw bytes, and the size limit below follows from the same choice.
    const bool hex = EndsWith(image_, ".hex") || EndsWith(image_, ".ihx");
    std::string error;
    const std::optional<std::string> bytes =
        shell::ReadFileAtMost(image_, hex ? kMaxHexBytes : kMaxBinaryBytes, &error);
    if (!bytes) {
      context.env().err << "orventa: pack: " << error << '\n';
      return kExitUsage;
    }
    std::optional<firmware::FirmwareImage> image;
    if (hex) {
      image = firmware::ParseIntelHex(*bytes, &error);
      if (!image) {
        context.env().err << "orventa: pack: " << image_ << ": " << error << '\n';
        return kExitUsage;
      }
    } else {
      image = firmware::ImageFromBinary(*bytes, base_.empty() ? 0 : *ParseVersion(base_));
    }
    // Must stay ahead of the next step, which dereferences the last entry and needs at least one.
    if (image->bytes.empty()) {
      context.env().err << "orventa: pack: " << image_ << ": the image holds no bytes\n";
      return kExitUsage;
    }
    // The bytes are keyed by address, so the last entry holds the highest one. 0x3FFF still passes
    // and 0x4000 is refused; a binary of the full 0x4000 bytes therefore fits with base 0 and with
    // no higher base.
    const std::uint32_t last = image->bytes.rbegin()->first;
    if (last >= kFirstAddressPastBootLoader) {
      context.env().err << "orventa: pack: " << image_ << ": the image reaches address 0x"
                        << shell::FormatInt("%04X", static_cast<int>(last))
                        << "; the boot loader takes addresses below 0x4000 only\n";
      return kExitUsage;
    }
    const std::optional<std::uint16_t> second =
        version2_.empty() ? std::nullopt : ParseVersion(version2_);
    const std::string name = firmware::UpdateFileName(kNamePrefix, *ParseVersion(version_), second);
    // Check let through an empty text, "0x20" and "0x21", so whatever is not "0x20" in the inner
    // choice is "0x21".
    const std::string contents =
        scramble_.empty()
            ? firmware::PackPlain(*image)
            : firmware::PackScrambled(*image, scramble_ == "0x20" ? protocol::kControllerType20
                                                                  : protocol::kControllerType21);
    const std::filesystem::path path =
        platform::Utf8Path(output_dir_.empty() ? "." : output_dir_) / platform::Utf8Path(name);
    // Binary mode keeps line ends as they were packed, and an existing file of the same name is
    // replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    // Closing flushes what is still buffered. The stream is tested after that, because a full disk
    // may show itself only at this point.
    out.close();
    if (!out) {
      context.env().err << "orventa: pack: cannot write " << platform::Utf8String(path) << '\n';
      return kExitFailed;
    }
    // The count is that of the image's bytes, not the size of the file written.
    context.env().out << "packed: " << platform::Utf8String(path) << " (" << image->bytes.size()
                      << " bytes, " << (scramble_.empty() ? "plain" : "scrambled for " + scramble_)
                      << ")\n";
    return kExitOk;
  }

 private:
  // The options as typed; an empty text means the option was not given.
  std::string image_;
  std::string version_;
  std::string version2_;
  std::string scramble_;
  std::string base_;
  std::string output_dir_;
};

}  // namespace

std::unique_ptr<Command> MakePackCommand() {
  return std::make_unique<PackCommand>();
}

}  // namespace orv::cli
