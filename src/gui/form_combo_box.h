// The drop-down combo box with an edit field, with the window system's
// selection rule: the selection is the item whose text the edit field holds
// exactly, else none. The user may type any text: nothing is completed
// inline, nothing is inserted, and Enter or leaving the field never swaps
// the typed text for a similar item. Adding items never selects one. An
// item selected or picked shows from its start.
#pragma once

#include <QComboBox>

namespace orv::gui {

class FormComboBox final : public QComboBox {
 public:
  FormComboBox(bool sorted, QWidget* parent);

  // Inserts at the sorted position in a sorted box, else at the end.
  void AddItem(const QString& text);
  // An index out of range selects nothing and empties the edit field.
  void Select(int index);
  // The selected item's index, or -1 while the text is no item.
  int Selection() const;

 private:
  bool sorted_;
};

}  // namespace orv::gui
