#include "settings/settings_editor.h"

#include "resources/control_ids.h"

namespace orv::settings {

using protocol::Block;

bool SettingsEditor::OnCommand(ui::Window& window, int id) {
  switch (id) {
    case res::kReadButton: reader_.ReadSettings(window, Block::kMain); return true;
    case res::kReadMemory1Item: reader_.ReadSettings(window, Block::kMemory1); return true;
    case res::kReadMemory2Item: reader_.ReadSettings(window, Block::kMemory2); return true;
    case res::kWriteButton: writer_.WriteSettings(window, Block::kMain); return true;
    case res::kWriteMemory1Item: writer_.WriteSettings(window, Block::kMemory1); return true;
    case res::kWriteMemory2Item: writer_.WriteSettings(window, Block::kMemory2); return true;
    default: return interlocks_.OnCommand(window, id);
  }
}

}  // namespace orv::settings
