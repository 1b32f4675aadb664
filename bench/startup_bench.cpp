// Start-up cost of the window program against a bare dialog.
//
//   startup_bench [runs]
//
// Runs itself as a child process per measurement (a process constructs one
// QApplication only), offscreen, alternating two kinds:
//   main: the application with its main window built from the template, on
//         the emulated adapter;
//   bare: an empty QDialog of the same size and font.
// Each child reports the time from QApplication construction until its
// window is shown, and until its first frame is painted, and its resident
// memory (VmRSS) then. The target (at most 1.2 times the bare dialog) holds
// on the painted time and on VmRSS: work put off until the window paints
// itself must not drop out of the figure. The parent prints the medians and
// the ratios.
#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "gui/dialog_units.h"
#include "gui/qt_desktop.h"
#include "gui/qt_text.h"
#include "gui/qt_window.h"
#include "resources/control_ids.h"
#include "resources/main_window.h"
#include "sim/controller_file.h"
#include "sim/simulated_machine.h"

namespace {

using namespace orv;
using Clock = std::chrono::steady_clock;

constexpr double kTargetRatio = 1.2;
constexpr int kDefaultRuns = 9;

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Watches the first window: notes when it is shown, and calls `done` once,
// from the event loop, after its first frame is painted (the window's paint
// event comes first, its children's follow in the same pass: `done` runs
// after that pass).
class FirstShow final : public QObject {
 public:
  explicit FirstShow(std::function<void()> done) : done_(std::move(done)) {}

  Clock::time_point shown() const { return shown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (fired_ || !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow()) {
      return false;
    }
    if (event->type() == QEvent::Show && shown_ == Clock::time_point{}) shown_ = Clock::now();
    if (event->type() == QEvent::Paint) {
      fired_ = true;
      QTimer::singleShot(0, done_);
    }
    return false;
  }

 private:
  std::function<void()> done_;
  Clock::time_point shown_{};
  bool fired_ = false;
};

double MsSince(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

void Report(Clock::time_point start, const FirstShow& first_show) {
  std::printf("%.3f %.3f %ld\n", MsSince(start, first_show.shown()), MsSince(start, Clock::now()),
              ResidentKb());
  std::fflush(stdout);
}

int RunMain(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  QApplication qt(argc, argv);
  QTemporaryDir dir;
  sim::SimulatedMachine machine(sim::DefaultControllerModel(), sim::TimeBase::kSystem, "COM1");
  gui::QtDesktop desktop;
  app::AppOptions options;
  options.start_directory = dir.path().toStdString();
  app::Application application(machine.platform(), desktop, options);
  FirstShow first_show([&] {
    Report(start, first_show);
    desktop.running().front()->Command(res::kOkCommand);
  });
  qt.installEventFilter(&first_show);
  return application.Run();
}

int RunBare(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  QApplication qt(argc, argv);
  const resources::DialogTemplate& main = resources::MainWindowTemplate();
  QDialog dialog;
  dialog.setWindowTitle(gui::ToQt(main.caption));
  dialog.setFont(gui::DialogFont(main));
  dialog.setFixedSize(gui::DialogUnits(dialog.font()).ToPixels(main.width, main.height));
  FirstShow first_show([&] {
    Report(start, first_show);
    dialog.done(0);
  });
  qt.installEventFilter(&first_show);
  return dialog.exec();
}

struct Sample {
  double shown_ms = 0;
  double ms = 0;
  long rss_kb = 0;
};

bool RunChild(const QString& self, const QString& kind, Sample* sample) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(env);
  child.start(self, {"--child", kind});
  if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit) return false;
  std::istringstream out(child.readAllStandardOutput().toStdString());
  return static_cast<bool>(out >> sample->shown_ms >> sample->ms >> sample->rss_kb);
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int RunParent(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
  QCoreApplication core(argc, argv);
  const QString self = QCoreApplication::applicationFilePath();
  std::vector<double> main_ms, bare_ms, main_shown_ms, bare_shown_ms;
  std::vector<long> main_kb, bare_kb;
  for (int i = 0; i < runs; ++i) {
    Sample main, bare;
    if (!RunChild(self, "main", &main) || !RunChild(self, "bare", &bare)) {
      std::cerr << "startup_bench: a child run failed\n";
      return 1;
    }
    main_shown_ms.push_back(main.shown_ms);
    bare_shown_ms.push_back(bare.shown_ms);
    main_ms.push_back(main.ms);
    main_kb.push_back(main.rss_kb);
    bare_ms.push_back(bare.ms);
    bare_kb.push_back(bare.rss_kb);
  }
  const double time_ratio = Median(main_ms) / Median(bare_ms);
  const double memory_ratio = static_cast<double>(Median(main_kb)) / Median(bare_kb);
  std::printf("runs: %d (medians, offscreen)\n", runs);
  std::printf("%-12s %10s %10s %10s\n", "", "shown ms", "painted ms", "VmRSS kB");
  std::printf("%-12s %10.1f %10.1f %10ld\n", "main window", Median(main_shown_ms), Median(main_ms),
              Median(main_kb));
  std::printf("%-12s %10.1f %10.1f %10ld\n", "bare dialog", Median(bare_shown_ms), Median(bare_ms),
              Median(bare_kb));
  std::printf("ratio        %10.2f %10.2f %10.2f   (target <= %.1f on painted ms and VmRSS: %s)\n",
              Median(main_shown_ms) / Median(bare_shown_ms), time_ratio, memory_ratio, kTargetRatio,
              time_ratio <= kTargetRatio && memory_ratio <= kTargetRatio ? "met" : "missed");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--child") {
    const std::string kind = argv[2];
    if (kind == "main") return RunMain(argc, argv);
    if (kind == "bare") return RunBare(argc, argv);
    return 2;
  }
  return RunParent(argc, argv);
}
