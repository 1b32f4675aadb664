// orventa-setup.exe and orventa.exe themselves, started as a user starts
// them: the window program takes the options of every program and refuses a
// bad one as they do; both take paths with any letters on their command
// line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gui_win32/wide_text.h"
#include "gui_win32/windows_api.h"
#include "machine/machine_options.h"
#include "platform/utf8_path.h"
#include "support/temp_dir.h"

namespace orv {
namespace {

constexpr char kProgram[] = ORVENTA_BINARY_DIR "/orventa-setup.exe";
constexpr char kCommandLine[] = ORVENTA_BINARY_DIR "/orventa.exe";
constexpr DWORD kRunLimitMs = 60'000;

struct ProgramRun {
  DWORD exit_code = 0;
  std::string output;  // standard output and error together
};

// Starts `program` with `arguments` (UTF-8, given to it as UTF-16) and its
// output on a pipe; waits for its end.
ProgramRun RunProgram(const std::string& arguments, const char* program = kProgram) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  EXPECT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 0));
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  std::wstring command = gui_win32::Widen("\"" + std::string(program) + "\" " + arguments);
  PROCESS_INFORMATION process{};
  ProgramRun run;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    ADD_FAILURE() << "cannot start " << program;
    CloseHandle(read_end);
    CloseHandle(write_end);
    return run;
  }
  CloseHandle(write_end);
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    run.output.append(buffer, got);
  }
  EXPECT_EQ(WaitForSingleObject(process.hProcess, kRunLimitMs), WAIT_OBJECT_0);
  GetExitCodeProcess(process.hProcess, &run.exit_code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  CloseHandle(read_end);
  return run;
}

TEST(Win32Program, HelpListsTheOptionsOfEveryProgram) {
  const ProgramRun run = RunProgram("--help");
  EXPECT_EQ(run.exit_code, 0u);
  for (const machine::OptionInfo& option : machine::MachineOptionList()) {
    EXPECT_NE(run.output.find(std::string(option.name) + " "), std::string::npos) << option.name;
  }
}

TEST(Win32Program, EveryHelpOptionPrintsTheOptionsAndNoWindow) {
  for (const char* option : {"--help", "-h", "-?", "--help-all"}) {
    SCOPED_TRACE(option);
    const ProgramRun run = RunProgram(option);
    EXPECT_EQ(run.exit_code, 0u);
    for (const char* shown : {"-h, -?, --help, --help-all", "dediriv.cfg keeps the port"}) {
      EXPECT_NE(run.output.find(shown), std::string::npos) << shown << " in:\n" << run.output;
    }
  }
}

TEST(Win32Program, SimulateTakesComOneToComEightOnly) {
  for (const char* port : {"COM9", "COM10", "COM99"}) {
    const ProgramRun run = RunProgram(std::string("--simulate ") + port);
    EXPECT_EQ(run.exit_code, 2u) << port;
    EXPECT_EQ(run.output, "orventa-setup: --simulate: " + std::string(port) +
                              " is not a port from COM1 to COM8\n");
  }
}

TEST(Win32Program, ABadOptionIsRefusedWithItsReason) {
  const ProgramRun run = RunProgram("--simulate --line-backend fast");
  EXPECT_EQ(run.exit_code, 2u);
  EXPECT_EQ(run.output, "orventa-setup: --line-backend: expected auto, native or lean-tty\n");
}

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

// The update from a folder and a file with umlauts in their names, both
// passed on the command line: the program takes them in UTF-8 and names
// them so.
TEST(Win32Program, TheCommandLineUpdatesFromAFolderAndFileWithUmlauts) {
  testing::TempDir dir;
  const std::string start = dir.File("Bänke Jürgen");
  ASSERT_TRUE(std::filesystem::create_directory(platform::Utf8Path(start)));
  const std::string update = dir.File("V2105_2105 Über.upd");
  testing::WriteBytes(update, "0000:00C0\n0001:0012\n0040:0034\n0041:0056\n");
  const ProgramRun run =
      RunProgram("--simulate default --start-directory " + Quoted(start) + " update " +
                     Quoted(update) + " --yes",
                 kCommandLine);
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_NE(run.output.find("updated: " + update), std::string::npos) << run.output;
  EXPECT_NE(testing::ReadBytes(start + "\\dediriv.cfg").find(update), std::string::npos);
}

TEST(Win32Program, TheWindowNamesAMissingStartDirectoryWithItsLetters) {
  testing::TempDir dir;
  const std::string missing = dir.File("Ordner für Übungen");
  const ProgramRun run = RunProgram("--start-directory " + Quoted(missing));
  EXPECT_EQ(run.exit_code, 2u);
  EXPECT_EQ(run.output, "orventa-setup: --start-directory: " + missing + " is no directory\n");
}

}  // namespace
}  // namespace orv
