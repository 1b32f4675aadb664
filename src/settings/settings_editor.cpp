/*
 * Routes a window command through one table that pairs each read or write control with its
 * settings block. A match runs the reader or writer and counts as handled, whatever the outcome.
 */
#include "settings/settings_editor.h"

#include "resources/control_ids.h"

namespace orv::settings {
namespace {

using protocol::Block;

struct BlockCommand {
  int id;
  bool write;
  Block block;
};
constexpr BlockCommand kBlockCommands[] = {
    {res::kReadButton, false, Block::kMain},
    {res::kReadMemory1Item, false, Block::kMemory1},
    {res::kReadMemory2Item, false, Block::kMemory2},
    {res::kWriteButton, true, Block::kMain},
    {res::kWriteMemory1Item, true, Block::kMemory1},
    {res::kWriteMemory2Item, true, Block::kMemory2},
};

}  // namespace

bool SettingsEditor::OnCommand(ui::Window& window, int id) {
  for (const BlockCommand& command : kBlockCommands) {
    if (command.id != id) continue;
    if (command.write) {
      writer_.WriteSettings(window, command.block);
    } else {
      reader_.ReadSettings(window, command.block);
    }
    return true;
  }
  // Ids outside the table go to the interlocks, whose answer tells the caller whether the command
  // was taken.
  return interlocks_.OnCommand(window, id);
}

}  // namespace orv::settings
