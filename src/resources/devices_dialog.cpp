/*
 * Lays out the Devices dialog as constant data: eight rows of a label and a combo box, then the
 * place for a file name, Save and Cancel. Label and Choice compute both halves of a row from the
 * same row number, which keeps them aligned.
 */
#include "resources/devices_dialog.h"

#include "resources/control_ids.h"

namespace orv::resources {
namespace {

using namespace orv::res;
using K = ControlKind;

constexpr int kRowHeight = 15;
constexpr int kFirstRow = 22;

constexpr Control Label(int row, std::string_view name) {
  return {kStatic, K::kLabel, name, {12, kFirstRow + 2 + row * kRowHeight, 28, 8}};
}
// Row 3, for COM4, gets id 1311 + 3 = 1314 and y = 22 + 3 * 15 = 67.
constexpr Control Choice(int row) {
  return {kDeviceCom1Combo + row, K::kComboBox, "", {42, kFirstRow + row * kRowHeight, 266, 80}};
}

constexpr Control kControls[] = {
    {kStatic, K::kLabel, "The device each COM name opens:", {12, 8, 200, 8}},
    Label(0, "COM1"),
    Choice(0),
    Label(1, "COM2"),
    Choice(1),
    Label(2, "COM3"),
    Choice(2),
    Label(3, "COM4"),
    Choice(3),
    Label(4, "COM5"),
    Choice(4),
    Label(5, "COM6"),
    Choice(5),
    Label(6, "COM7"),
    Choice(6),
    Label(7, "COM8"),
    Choice(7),
    {kStatic, K::kLabel, "Saved for the next start of the program, in:", {12, 146, 200, 8}},
    {kDevicesFileLabel, K::kLabel, "", {12, 156, 296, 8}},
    {kDevicesSaveButton, K::kPushButton, "Save", {196, 172, 52, 14}, kDefaultButton},
    {kDevicesCancelButton, K::kPushButton, "Cancel", {256, 172, 52, 14}},
};
// Choice(7) must produce kDeviceCom8Combo; renumbering just one end of the range stops the build
// here.
static_assert(kDeviceCom8Combo - kDeviceCom1Combo == 7);

constexpr DialogTemplate kDevicesDialog{
    kDevicesDialogTemplate, "Devices", 320, 194, "MS Sans Serif", 8, kControls,
};

}  // namespace

const DialogTemplate& DevicesDialogTemplate() {
  return kDevicesDialog;
}

}  // namespace orv::resources
