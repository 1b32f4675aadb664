/*
 * Resets parts of the settings form in one go, working on the window alone and leaving the
 * FormState to the caller. Blanked fields get one space instead of an empty text, and each
 * function repaints once, after its last change.
 */
#include "settings/form_controls.h"

#include "resources/control_ids.h"

namespace orv::settings {

using namespace orv::res;

void BlankMainOnlyFields(ui::Window& window, std::string_view max_frequency_text) {
  window.EnableItem(kWriteButton, false);
  for (int id : {kToleranceSmallRadio, kToleranceMediumRadio, kToleranceHighRadio}) {
    window.EnableItem(id, false);
    window.CheckItem(id, false);
  }
  window.CheckItem(kRpmControlCheck, false);
  window.EnableItem(kRpmControlCheck, false);
  window.SetItemText(kMaxFrequencyField, max_frequency_text);
  window.EnableItem(kMaxFrequencyField, false);
  window.SetItemText(kControlSpeedEdit, kOneSpace);
  window.EnableItem(kControlSpeedEdit, false);
  window.CheckItem(kForwardReverseCheck, false);
  window.EnableItem(kForwardReverseCheck, false);
  // The counters are disabled here and blanked in the next loop. The pulse fields appear only in
  // that second loop, so their enabled state stays as it was.
  for (int id : {kTransmitterCounterField, kOvertempCounterField, kUndervoltageCounterField,
                 kBlockedCounterField}) {
    window.EnableItem(id, false);
  }
  for (int id :
       {kFullSpeedPulseField, kNeutralPulseField, kStopPulseField, kTransmitterCounterField,
        kOvertempCounterField, kUndervoltageCounterField, kBlockedCounterField}) {
    window.SetItemText(id, kOneSpace);
  }
  window.Repaint();
}

void ClearStatusField(ui::Window& window) {
  window.SetItemText(kStatusField, kOneSpace);
  window.EnableItem(kStatusField, false);
  window.Repaint();
}

}  // namespace orv::settings
