// "Save Settings As..." and "Load Settings..." end to end: the file is the
// form's JSON of named fields, loading fills the form through the user's
// actions so the interlocks run, and nothing reaches the controller before
// Write.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "resources/control_ids.h"
#include "settings/form_reader.h"
#include "settings/settings_fixture.h"

namespace orv {
namespace {

using namespace orv::res;
using nlohmann::json;
using testing::Box;
using testing::Boxes;
using testing::SettingsRig;
using testing::Traffic;

using Boxes_ = std::vector<Box>;

json FormOf(const ui::HeadlessWindow& window) {
  return json::parse(settings::ReadForm(window, settings::FormSource::kMainSettings).dump());
}

// Saves the form through the File menu into `path`.
void Save(SettingsRig& s, const std::string& path) {
  s.rig.desktop().QueueChosenFile(path);
  ASSERT_TRUE(s.main().ChooseMenu(kSaveSettingsItem));
}

void Load(SettingsRig& s, const std::string& path) {
  s.rig.desktop().QueueChosenFile(path);
  ASSERT_TRUE(s.main().ChooseMenu(kLoadSettingsItem));
}

// Read, save, change the form by hand, load: the form is back, nothing was
// sent, and Write puts the controller's own cells back.
TEST(SettingsBackup, SavedFileLoadedOverEditsGivesTheReadFormBack) {
  for (const char* file : {"type20_8mhz.json", "type20_16mhz.json", "type21.json"}) {
    SCOPED_TRACE(file);
    SettingsRig s(file);
    const sim::ControllerModel before = s.controller().model();
    s.ReadMainAndForget();
    const json read = FormOf(s.main());
    const std::string path = s.rig.dir().File("backup.json");
    Save(s, path);
    EXPECT_EQ(json::parse(testing::ReadBytes(path)), read);
    EXPECT_EQ(s.rig.desktop().transcript().at(0).kind, ui::DesktopEvent::Kind::kChooseSaveFile);

    ui::HeadlessWindow& w = s.main();
    ASSERT_TRUE(w.PickCombo(kTimingCombo, 5));
    ASSERT_TRUE(w.Type(kControlSpeedEdit, "33"));
    ASSERT_TRUE(w.Click(kRpmLimitCheck));
    ASSERT_TRUE(w.Click(kChop78Radio));
    ASSERT_TRUE(w.Click(kIgnoreRadio));
    ASSERT_NE(FormOf(w), read);
    s.Forget();

    Load(s, path);
    EXPECT_EQ(Boxes(s.rig.desktop()), Boxes_{});
    EXPECT_EQ(FormOf(w), read);
    EXPECT_TRUE(s.controller().log().empty());

    ASSERT_TRUE(w.Click(kWriteButton));
    EXPECT_EQ(Boxes(s.rig.desktop()), Boxes_{});
    EXPECT_EQ(s.controller().model().cells, before.cells);
  }
}

// The interlocks run as if the user clicked: the battery type is checked by
// its handler, which also sets the automatic LiPo threshold; Write then
// stores them.
TEST(SettingsBackup, LoadRunsTheInterlocksAndWriteStoresTheResult) {
  SettingsRig s("type20_16mhz.json");  // NiCd, reduce power at 0.8 V/cell
  s.ReadMainAndForget();
  const std::string path = s.rig.dir().File("lipo.json");
  testing::WriteBytes(path, R"({"battery_type": "lipo", "low_voltage": "switch_off"})");
  Load(s, path);
  EXPECT_EQ(Boxes(s.rig.desktop()), Boxes_{});
  EXPECT_TRUE(s.controller().log().empty());
  EXPECT_TRUE(s.main().IsItemChecked(kLipoBatteryRadio));
  EXPECT_FALSE(s.main().IsItemChecked(kNicdBatteryRadio));
  EXPECT_TRUE(s.main().IsItemChecked(kLipoThresholdCheck));
  EXPECT_FALSE(s.main().IsItemChecked(kNicdThresholdCheck));
  EXPECT_TRUE(s.main().IsItemChecked(kSwitchOffRadio));
  EXPECT_EQ(s.form().cutoff_threshold, 0);

  ASSERT_TRUE(s.main().Click(kWriteButton));
  EXPECT_EQ(Boxes(s.rig.desktop()), Boxes_{});
  EXPECT_EQ(s.controller().model().cells[22], 3);  // switch off
  EXPECT_EQ(s.controller().model().cells[21], 0);  // automatic LiPo threshold
}

// After a memory's Read the form shows the memory: the file holds what a
// memory holds, and a main settings file loads without its main-only fields.
TEST(SettingsBackup, AfterAMemoryReadBothWorkOnTheMemorysFields) {
  SettingsRig s("type20_16mhz_memories.json");
  s.ReadMainAndForget();
  const std::string main_file = s.rig.dir().File("main.json");
  Save(s, main_file);
  ASSERT_TRUE(s.main().ChooseMenu(kReadMemory1Item));
  const json memory = FormOf(s.main());
  s.Forget();

  const std::string memory_file = s.rig.dir().File("memory.json");
  Save(s, memory_file);
  const json saved = json::parse(testing::ReadBytes(memory_file));
  for (const char* field :
       {"control_speed", "signal_tolerance", "rpm_control", "forward_reverse"}) {
    EXPECT_TRUE(saved.at(field).is_null()) << field;
  }
  EXPECT_EQ(saved.at("startup_power"), memory.at("startup_power"));

  Load(s, main_file);
  EXPECT_EQ(Boxes(s.rig.desktop()), Boxes_{});
  EXPECT_TRUE(s.controller().log().empty());
}

TEST(SettingsBackup, BothNeedTheSettingsReadFirst) {
  for (int item : {kSaveSettingsItem, kLoadSettingsItem}) {
    SettingsRig s("type21.json");
    ASSERT_TRUE(s.main().ChooseMenu(item));
    EXPECT_EQ(Boxes(s.rig.desktop()), (Boxes_{{"Error!", "Read values first!", 0}})) << item;
    EXPECT_EQ(s.rig.desktop().transcript().size(), 1u) << "no chooser";
    EXPECT_TRUE(s.controller().log().empty());
  }
}

TEST(SettingsBackup, CancelledChoosersDoNothing) {
  SettingsRig s("type21.json");
  s.ReadMainAndForget();
  const json read = FormOf(s.main());
  for (int item : {kSaveSettingsItem, kLoadSettingsItem}) {
    s.rig.desktop().QueueChosenFile(std::nullopt);
    ASSERT_TRUE(s.main().ChooseMenu(item));
  }
  EXPECT_EQ(Boxes(s.rig.desktop()), Boxes_{});
  EXPECT_EQ(FormOf(s.main()), read);
}

// A file that does not fit changes nothing in the form; the box says why
// and names the field. (The LiPo count is shown only, so no file sets it.)
TEST(SettingsBackup, AFileThatDoesNotFitIsRefusedWithItsReason) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no such file
    std::string shown;
  };
  const std::string kNotLoaded = "Settings not loaded:\n";
  const Case cases[] = {
      {"out of range", R"({"timing": "auto", "control_speed": 99})",
       kNotLoaded + "field 'control_speed': 99 is out of range 1..50"},
      {"unknown field", R"({"timing": "auto", "turbo": true})",
       kNotLoaded + "field 'turbo': no such field"},
      {"wrong kind", R"({"rpm_limit": "yes"})",
       kNotLoaded + "field 'rpm_limit': expected true or false, got \"yes\""},
      {"no JSON", "control_speed = 10", kNotLoaded + "PATH: is no JSON"},
      {"no object", "[1, 2]", kNotLoaded + "PATH: must hold a JSON object of fields, not array"},
      {"no file", nullptr, kNotLoaded + "PATH: cannot be read"},
      {"disabled control", R"({"lipo_count": 3})",
       "Settings loaded only in part:\nfield 'lipo_count': the form does not take this change "
       "now (its control is disabled)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsRig s("type20_8mhz.json");
    s.ReadMainAndForget();
    const json read = FormOf(s.main());
    const std::string path = s.rig.dir().File(c.text == nullptr ? "gone.json" : "bad.json");
    if (c.text != nullptr) testing::WriteBytes(path, c.text);
    Load(s, path);
    std::string shown = c.shown;
    if (const std::size_t at = shown.find("PATH"); at != std::string::npos) {
      shown.replace(at, 4, path);
    }
    EXPECT_EQ(Boxes(s.rig.desktop()), (Boxes_{{"Error", shown, 0}}));
    EXPECT_EQ(FormOf(s.main()), read);
    EXPECT_TRUE(s.controller().log().empty());
  }
}

TEST(SettingsBackup, AFileThatCannotBeWrittenIsSaid) {
  SettingsRig s("type21.json");
  s.ReadMainAndForget();
  const std::string path = s.rig.dir().File("no-such-folder/backup.json");
  Save(s, path);
  EXPECT_EQ(Boxes(s.rig.desktop()),
            (Boxes_{{"Error", "Settings not saved:\n" + path + ": cannot be written", 0}}));
}

}  // namespace
}  // namespace orv
