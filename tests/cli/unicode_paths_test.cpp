// A start directory and an update file whose names hold non-ASCII letters
// (UTF-8, as every path in the program): the update runs from them, and
// dediriv.cfg lands in that directory keeping the update's path as given.
// On Windows this is the wide calls and the UTF-8 code page at work.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "cli/exit_codes.h"
#include "platform/utf8_path.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

constexpr char kPlainUpdate[] = "0000:00C0\n0001:0012\n0040:0034\n0041:0056\n";

TEST(UnicodePaths, AnUpdateFromAFolderAndAFileWithUmlauts) {
  testing::TempDir dir;
  const std::string start = dir.File("Bänke Jürgen");
  ASSERT_TRUE(std::filesystem::create_directory(platform::Utf8Path(start)));
  const std::string update =
      platform::Utf8String(platform::Utf8Path(start) / platform::Utf8Path("V2105_2105 Über.upd"));
  std::ofstream(platform::Utf8Path(update), std::ios::binary) << kPlainUpdate;

  sim::SimulatedMachine machine(sim::DefaultControllerModel(), sim::TimeBase::kVirtual);
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  cli::Environment env{in, out, err};
  env.platform = &machine.platform();
  EXPECT_EQ(cli::RunCommandLine({"orventa", "--start-directory", start, "--port", "COM1", "update",
                                 update, "--yes"},
                                env),
            cli::kExitOk)
      << err.str();
  EXPECT_NE(out.str().find("updated: " + update), std::string::npos) << out.str();
  EXPECT_FALSE(machine.controller().log().empty());

  std::ifstream setup(platform::Utf8Path(start) / "dediriv.cfg", std::ios::binary);
  std::stringstream kept;
  kept << setup.rdbuf();
  EXPECT_NE(kept.str().find(update), std::string::npos) << "dediriv.cfg in the start directory";
}

}  // namespace
}  // namespace orv
