// orventa pack: an image becomes an update file that updates the emulated
// controller to exactly that image; images the boot loader cannot take are
// refused before a file is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/exit_codes.h"
#include "cli_rig.h"

namespace orv {
namespace {

using testing::CliResult;
using testing::CliRig;

// Packs generated images through the pack command and checks both ends of it: a good image must
// reach the emulated controller's flash unchanged by way of pack and then update, and a bad input
// or output folder must end in a usage error that names the culprit. Each test works in the
// temporary folder of its own CliRig. In the first test the update file that pack writes is the
// input of the update, so the order of the two runs matters.
std::string Image(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>((i * 7 + 3) & 0xFF));
  return bytes;
}

TEST(PackCommand, PackedFilesUpdateTheControllerToTheImage) {
  for (const char* scramble : {"", "0x21"}) {
    SCOPED_TRACE(scramble);
    CliRig rig;  // ControllerType 0x21, firmware 05
    // Byte i is (i * 7 + 3) & 0xFF: byte 0 is 3, byte 1 is 10, byte 37 wraps from 262 to 6. No
    // value repeats within 256 bytes, so a byte loaded at the wrong address is noticed.
    const std::string image = Image(200);
    const std::string input = rig.WriteFile("firmware.bin", image);
    std::vector<std::string> args = {"pack", input,          "--version",
                                     "2105", "--output-dir", rig.dir().path()};
    // The first round leaves the option out, so packing with the default is covered as well as an
    // explicit --scramble.
    if (*scramble != '\0') args.insert(args.end(), {"--scramble", scramble});
    const CliResult packed = rig.Run(args);
    ASSERT_EQ(packed.exit_code, cli::kExitOk) << packed.err;
    const std::string file = rig.dir().File("V2105.upd");
    EXPECT_NE(packed.out.find(file), std::string::npos) << packed.out;
    // Has to be checked before the update below, which does send bytes to the controller.
    EXPECT_TRUE(rig.controller().bytes_received().empty()) << "packing talks to no controller";

    const CliResult updated = rig.Run({"update", file, "--yes"});
    ASSERT_EQ(updated.exit_code, cli::kExitOk) << updated.err;
    const auto& flash = rig.controller().boot_loader().flash();
    // Compares only the image's 200 bytes; what the update leaves in the flash after them is not
    // checked.
    for (std::size_t i = 0; i < image.size(); ++i) {
      ASSERT_EQ(flash[i], static_cast<std::uint8_t>(image[i])) << "address " << i;
    }
  }
}

TEST(PackCommand, RefusesWhatNoUpdateCouldLoad) {
  CliRig rig;
  // 0x4000 is 16384 bytes, just within the size limit, so with --base 1 it is the last byte, at
  // address 0x4000, that does not fit.
  const std::string big = rig.WriteFile("big.bin", Image(0x4000));
  // One byte over the limit for hex text, and nothing but line breaks, so only the size can be the
  // reason named.
  const std::string long_hex = rig.WriteFile("long.hex", std::string(65'537, '\n'));
  // The record's bytes add up to 01, which calls for the checksum FF; FE makes it invalid.
  const std::string bad_hex = rig.WriteFile("bad.hex", ":0100000000FE\n:00000001FF\n");
  struct Case {
    std::vector<std::string> args;
    const char* named;
  };
  const Case cases[] = {
      {{"pack", big, "--version", "2105", "--base", "1"}, "0x4000"},
      // Read no further than any image the boot loader can take.
      {{"pack", "/dev/zero", "--version", "2105"}, "/dev/zero: is larger than 16384 bytes"},
      {{"pack", long_hex, "--version", "2105"}, "long.hex: is larger than 65536 bytes"},
      {{"pack", bad_hex, "--version", "2105"}, "bad.hex"},
      {{"pack", big, "--version", "21050"}, "--version"},
      // Only hex digits: no sign, blank or prefix that the number reader would take.
      {{"pack", big, "--version=-1"}, "--version"},
      {{"pack", big, "--version", "+21"}, "--version"},
      {{"pack", big, "--version", " 21"}, "--version"},
      {{"pack", big, "--version", "2105", "--version2", "-1"}, "--version2"},
      {{"pack", big, "--version", "2105", "--base", "-100"}, "--base"},
      {{"pack", big, "--version", "2105", "--scramble", "0x40"}, "--scramble"},
  };
  for (const Case& c : cases) {
    const CliResult result = rig.Run(c.args);
    EXPECT_EQ(result.exit_code, cli::kExitUsage) << c.args[1];
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
  }
  // Checked once after all cases, since no refusal may leave an update file behind.
  EXPECT_FALSE(std::filesystem::exists(rig.dir().File("V2105.upd")));
}

TEST(PackCommand, AnOutputFolderThatIsNoneIsNamed) {
  CliRig rig;
  const std::string image = rig.WriteFile("firmware.bin", Image(16));
  const std::string missing = rig.dir().File("no such folder");
  const std::string file = rig.WriteFile("a file", "");
  const std::pair<std::string, std::string> cases[] = {
      {missing, "pack: --output-dir: " + missing + " does not exist\n"},
      {file, "pack: --output-dir: " + file + " is not a folder\n"},
  };
  for (const auto& [dir, message] : cases) {
    const CliResult result = rig.Run({"pack", image, "--version", "2105", "--output-dir", dir});
    EXPECT_EQ(result.exit_code, cli::kExitUsage);
    // Only the end is compared, so the message may carry a prefix.
    EXPECT_TRUE(result.err.ends_with(message)) << result.err;
  }
  // The refused command must not have created the folder either.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace orv
