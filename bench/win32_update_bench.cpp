// A firmware update in the Win32 window against the same update from
// orventa.exe, both at once under wine on the system clock (the emulator
// answers at once, the waits are real): the window's time over the command
// line's (goal <= 1.1), and while the window updates, how often the busy
// cursor showed and how often the screen did not show the window as it was.
//
//   scripts/wine-run xvfb-run -a -s "-screen 0 1024x768x24"
//       wine64 build-windows/bench/win32_update_bench.exe [BYTES]
//
// BYTES is the size of the firmware image (default 8192, a whole update).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_files.h"
#include "firmware/update_packer.h"
#include "gui_win32/windows_api.h"
#include "platform/win32_wide_text.h"
#include "resources/control_ids.h"
#include "sim/simulated_machine.h"
#include "support/temp_dir.h"
#include "win32_rig.h"

namespace orv {
namespace {

constexpr int kWholeUpdateBytes = 8192;
constexpr DWORD kSamplePeriodMs = 250;

// orventa.exe updating from `file`, started now; its handle, or nullptr.
HANDLE StartCommandLineUpdate(const std::string& directory, const std::string& file) {
  const std::string command = std::string("\"") + ORVENTA_WIN32_CLI_PROGRAM +
                              "\" --simulate default --start-directory \"" + directory +
                              "\" update --yes \"" + file + "\"";
  std::wstring wide = platform::Widen(command);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return nullptr;
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}

// Its run time in seconds once it has ended, or a negative number when it
// failed.
double CommandLineSeconds(HANDLE process) {
  if (process == nullptr) return -1;
  WaitForSingleObject(process, INFINITE);
  DWORD exit_code = 1;
  GetExitCodeProcess(process, &exit_code);
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  GetProcessTimes(process, &created, &exited, &kernel, &user);
  CloseHandle(process);
  const auto ticks = [](const FILETIME& time) {
    return static_cast<double>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) |
                               time.dwLowDateTime);
  };
  constexpr double kTicksPerSecond = 1e7;  // FILETIME counts 100 ns
  return exit_code == 0 ? (ticks(exited) - ticks(created)) / kTicksPerSecond : -1;
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  using namespace orv;
  const int bytes = argc > 1 ? std::atoi(argv[1]) : kWholeUpdateBytes;
  const firmware::FirmwareImage image = PatternImage(bytes);
  const std::string name = firmware::UpdateFileName('V', 0x2005, 0x2105);

  // Both at the same time, so that both run on the same loaded machine.
  testing::TempDir cli_dir;
  testing::WriteBytes(cli_dir.File(name), firmware::PackScrambled(image, 0x21));
  const HANDLE cli = StartCommandLineUpdate(cli_dir.path(), cli_dir.File(name));

  testing::Win32Rig rig("COM1", {}, sim::TimeBase::kSystem);
  const std::string file = rig.dir().File(name);
  testing::WriteBytes(file, firmware::PackScrambled(image, 0x21));
  testing::CommandWatch watch;
  rig.RunMainWindow([&](HWND main) {
    rig.boxes().QueueFileName(file);
    watch =
        testing::WatchCommand(main, res::kOpenUpdateFileItem, res::kStatusField, kSamplePeriodMs);
    testing::ClickAndWait(main, res::kEndButton);
  });
  const double cli_seconds = CommandLineSeconds(cli);
  const bool flashed =
      bytes > 0 &&
      rig.machine().controller().boot_loader().flash()[static_cast<std::size_t>(bytes - 1)] ==
          image.bytes.at(static_cast<std::uint16_t>(bytes - 1));

  std::printf("update of %d bytes under wine, system clock\n", bytes);
  // The window's time without the user's turns (the chooser, "Start
  // Update?"), which orventa.exe --yes does not take.
  const double window_seconds = watch.seconds - watch.user_seconds;
  std::printf("  orventa.exe        %8.1f s\n", cli_seconds);
  std::printf("  Win32 window       %8.1f s (and %.1f s of questions)%s\n", window_seconds,
              watch.user_seconds,
              watch.ended && flashed ? "" : "  (the update did not go through)");
  if (cli_seconds > 0) std::printf("  window / orventa   %8.3f\n", window_seconds / cli_seconds);
  std::printf("  samples every %lu ms: %d, busy cursor in %d, window not painted in %d\n",
              static_cast<unsigned long>(kSamplePeriodMs), watch.samples, watch.busy_cursor,
              watch.unpainted);
  return cli_seconds > 0 && watch.ended && flashed ? 0 : 1;
}
