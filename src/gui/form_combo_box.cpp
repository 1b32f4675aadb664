#include "gui/form_combo_box.h"

#include <QCompleter>
#include <QLineEdit>
#include <string>
#include <vector>

#include "ui/utf8.h"

namespace orv::gui {

FormComboBox::FormComboBox(bool sorted, QWidget* parent) : QComboBox(parent), sorted_(sorted) {
  // An edit field of our own rather than setEditable(true): that one also
  // builds the drop-down list at once (it is built when first needed) and a
  // completer on the box's model, dropped again right below.
  auto* edit = new QLineEdit(this);
  edit->setPalette(palette());
  QCompleter placeholder;
  edit->setCompleter(&placeholder);
  setLineEdit(edit);
  setInsertPolicy(QComboBox::NoInsert);
  // No completer: no inline completion, and the box's own matching of the
  // typed text on Enter or focus-out stays exact (with a completer it would
  // ignore case and swap "HARD" for "hard").
  setCompleter(nullptr);
  // A picked item shows from its start, like a text the program sets.
  connect(this, &QComboBox::activated, edit, [edit] { edit->setCursorPosition(0); });
}

void FormComboBox::AddItem(const QString& text) {
  int position = count();
  if (sorted_) {
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i) items.push_back(itemText(i).toStdString());
    position = ui::SortedInsertPosition(items, text.toStdString());
  }
  const int before = currentIndex();
  const QString typed = currentText();
  insertItem(position, text);
  // The first item of an empty box would become the current one.
  if (before < 0 && currentIndex() >= 0) {
    setCurrentIndex(-1);
    setEditText(typed);
  }
}

void FormComboBox::Select(int index) {
  if (index < 0 || index >= count()) {
    setCurrentIndex(-1);
    setEditText(QString());
    return;
  }
  setCurrentIndex(index);
  setEditText(itemText(index));
  lineEdit()->setCursorPosition(0);
}

int FormComboBox::Selection() const {
  const QString text = currentText();
  if (currentIndex() >= 0 && itemText(currentIndex()) == text) return currentIndex();
  for (int i = 0; i < count(); ++i) {
    if (itemText(i) == text) return i;
  }
  return -1;
}

}  // namespace orv::gui
