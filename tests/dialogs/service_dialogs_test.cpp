/*
 * Checks what the lock, log and RPM dialogs have in common: when they may open, who owns them,
 * what a failed connection does and how their templates are laid out. One table of commands and
 * templates feeds the opening tests, so a rule is tried on the three dialogs alike. The tests at
 * the end call the speed conversions directly, without a window or a controller.
 */
#include <gtest/gtest.h>

#include "dialogs/dialog_rig.h"
#include "dialogs/rpm_figures.h"
#include "protocol/parameter_map.h"
#include "resources/control_ids.h"
#include "resources/lock_dialog.h"
#include "resources/log_dialog.h"
#include "resources/rpm_dialog.h"

namespace orv {
namespace {

using namespace orv::res;
using testing::CellTraffic;
using testing::DialogRig;
using testing::Transcript;
using Lines = std::vector<std::string>;

struct Opening {
  int command;
  int template_id;
  const char* caption;
};
// The test of reading without a controller picks these entries by index to pair them with their
// buttons, so a change of order must be made there too.
constexpr Opening kOpenings[] = {
    {kLockFunctionsItem, kLockDialogTemplate, "Lock Functions"},
    {kLogFileItem, kLogDialogTemplate, "Log File"},
    {kRpmSetupButton, kRpmDialogTemplate, "RPM-Control"},
};

TEST(ServiceDialogs, RefuseToOpenBeforeTheSettingsAreRead) {
  for (const Opening& opening : kOpenings) {
    // 40001 is the first version word refused, as 40000 still opens the dialogs in the next test.
    // 0xFFFF stands for settings that have not been read.
    for (int version_word : {50000, 40001, 0xFFFF}) {
      SCOPED_TRACE(std::string(opening.caption) + " " + std::to_string(version_word));
      DialogRig rig({.version_word = version_word});
      rig.main().SetItemText(kMaxFrequencyField, "1234");
      bool ran = false;
      rig.Run(opening.command, opening.template_id, [&](ui::HeadlessWindow&) { ran = true; });
      EXPECT_FALSE(ran);
      EXPECT_EQ(Transcript(rig.desktop()), (Lines{"box Error!|Read values first!"}));
      EXPECT_EQ(rig.app().shell().current_window(), &rig.main());
      // A refused opening must leave the main window alone; the RPM dialog blanks this field when
      // it does open.
      EXPECT_EQ(rig.main().Text(kMaxFrequencyField), "1234");
      EXPECT_TRUE(CellTraffic(rig.controller()).empty());
    }
  }
}

TEST(ServiceDialogs, OpenModallyOverTheMainWindowAtTheLimit) {
  for (const Opening& opening : kOpenings) {
    SCOPED_TRACE(opening.caption);
    DialogRig rig({.version_word = 40000});
    int template_id = 0;
    rig.Run(opening.command, opening.template_id,
            [&](ui::HeadlessWindow& window) { template_id = window.TemplateId(); });
    EXPECT_EQ(template_id, opening.template_id);
    // front() on an empty transcript would be undefined behaviour, so the test has to stop here
    // rather than carry on.
    ASSERT_FALSE(rig.desktop().transcript().empty());
    const ui::DesktopEvent& modal = rig.desktop().transcript().front();
    EXPECT_EQ(modal.kind, ui::DesktopEvent::Kind::kModal);
    EXPECT_EQ(modal.caption, opening.caption);
    EXPECT_EQ(modal.owner, kMainWindowTemplate);
  }
}

TEST(ServiceDialogs, ReadWithoutAControllerChangesNothing) {
  struct Case {
    Opening opening;
    int read_button;
    int write_button;
  };
  const Case cases[] = {{kOpenings[0], kLockReadButton, kLockWriteButton},
                        {kOpenings[1], kLogReadButton, kLogWriteButton},
                        {kOpenings[2], kRpmReadButton, kRpmWriteButton}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opening.caption);
    DialogRig rig;
    rig.controller().faults().data_stuck_at = 1;
    const int version_word = rig.app().state().form.version_word;
    rig.Run(c.opening.command, c.opening.template_id, [&](ui::HeadlessWindow& window) {
      window.Click(c.read_button);
      EXPECT_FALSE(window.IsItemEnabled(c.write_button));
    });
    EXPECT_EQ(Transcript(rig.desktop()),
              (Lines{std::string("modal ") + c.opening.caption, "box ERROR!|no connection!"}));
    // A failed connection must not overwrite the version word, or the dialogs would refuse to open
    // afterwards.
    EXPECT_EQ(rig.app().state().form.version_word, version_word);
  }
}

TEST(ServiceDialogs, TemplatesHaveTheirSizesAndFont) {
  struct Size {
    const resources::DialogTemplate& dialog;
    int id;
    int width;
    int height;
  };
  const Size sizes[] = {{resources::LockDialogTemplate(), 1203, 208, 95},
                        {resources::LogDialogTemplate(), 1226, 176, 133},
                        {resources::RpmDialogTemplate(), 1209, 438, 182}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.id);
    EXPECT_EQ(size.dialog.id, size.id);
    EXPECT_EQ(size.dialog.width, size.width);
    EXPECT_EQ(size.dialog.height, size.height);
    EXPECT_EQ(size.dialog.font, "MS Sans Serif");
    EXPECT_EQ(size.dialog.font_points, 8);
    // A control must lie wholly inside its dialog, so its far edges are compared as well: x plus
    // width, and y plus height.
    for (const resources::Control& control : size.dialog.controls) {
      EXPECT_GE(control.rect.x, 0);
      EXPECT_GE(control.rect.y, 0);
      EXPECT_LE(control.rect.x + control.rect.width, size.width) << control.caption;
      EXPECT_LE(control.rect.y + control.rect.height, size.height) << control.caption;
    }
  }
}

// Both directions drop remainders, so they are not exact inverses: on type 0x20, 2666 Hz gives
// word 46, which converts back to 2687 Hz. The conversion does not single out an erased word
// either; 0xFFFF gives 2 Hz here.
TEST(RpmConversion, WordAndFrequencyPerControllerType) {
  struct Case {
    int type;
    int word;
    int hz;
  };
  // Word to frequency.
  for (const Case& c :
       {Case{0x20, 0, 9192}, Case{0x21, 0, 7380}, Case{0x20, 1000, 171}, Case{0x21, 1000, 158},
        Case{0x20, 46, 2687}, Case{0x21, 38, 2706}, Case{0x20, 0xFFFF, 2}}) {
    EXPECT_EQ(protocol::RpmWordToHz(c.type, c.word), c.hz) << c.type << " " << c.word;
  }
  // Frequency to word.
  for (const Case& c :
       {Case{0x20, 1727, 100}, Case{0x20, 46, 2666}, Case{0x21, 38, 2666}, Case{0x21, 1601, 100}}) {
    EXPECT_EQ(protocol::HzToRpmWord(c.type, c.hz), c.word) << c.type << " " << c.hz;
  }
  // A type without a conversion gives no result in either direction, and neither does 0 Hz, for
  // which no word exists.
  EXPECT_FALSE(protocol::RpmWordToHz(0x40, 1000));
  EXPECT_FALSE(protocol::HzToRpmWord(0x40, 1000));
  EXPECT_FALSE(protocol::HzToRpmWord(0x20, 0));
}

TEST(RpmFigures, HugeRotorSpeedsSaturateInsteadOfOverflowing) {
  // With 49 pole pairs and ratio 12.5 the electrical speed would be about 61 billion, far past an
  // int. Divided by 60 it is about 1.02 billion, which fits, so the frequency must come from the
  // value before it is limited.
  const shell::MotorData motor{98, 12.5f};
  const dialogs::RpmFigures figures = dialogs::FiguresFromRotorSpeed(99999999, motor);
  EXPECT_EQ(figures.electrical_rpm, std::numeric_limits<int>::max());
  EXPECT_EQ(dialogs::FiguresFromRotorSpeed(-99999999, motor).electrical_rpm,
            std::numeric_limits<int>::min());
  // The frequency still fits, and Write's range check refuses it.
  EXPECT_GT(figures.frequency_hz, 2666);
  // A tiny ratio makes the rotor speed from a frequency huge as well.
  EXPECT_EQ(dialogs::FiguresFromFrequency(9192, {2, 1e-6f}).rotor_speed,
            std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace orv
