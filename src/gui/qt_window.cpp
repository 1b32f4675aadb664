/*
 * Builds a modal dialog from a template and carries commands between its widgets and a
 * DialogHandler. The constructor makes the menu and the controls and files them by id; the handler
 * then reads and changes them through those ids. User actions come in through UserCommand, which
 * drops them while a handler call runs or after End, and go on to RunHandler. Escape and the close
 * box are turned into the cancel command, so the handler decides whether the window closes, by
 * calling End.
 */
#include "gui/qt_window.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "gui/busy_cursor.h"
#include "gui/digits_validator.h"
#include "gui/form_buttons.h"
#include "gui/form_combo_box.h"
#include "gui/form_menu_bar.h"
#include "gui/group_frame.h"
#include "gui/logo.h"
#include "gui/qt_text.h"
#include "resources/control_ids.h"
#include "ui/handler_call.h"
#include "ui/utf8.h"

namespace orv::gui {
namespace {

using resources::Control;
using resources::ControlKind;

// The height of a combo box's edit field; the template's height is that of
// the field with its dropped-down list.
constexpr int kComboFieldHeight = 12;

bool Has(const Control& control, unsigned flag) {
  return (control.flags & flag) != 0;
}

// A handler call, with the busy cursor shown meanwhile (from before the
// call is counted until after).
class BusyScope {
 public:
  explicit BusyScope(int& depth) : call_(depth) {}

 private:
  // Members are built in this order and destroyed in reverse, which gives the nesting described
  // above; swapping the two would break it.
  BusyCursor cursor_;
  ui::HandlerCall call_;
};

}  // namespace

QtWindow::QtWindow(const resources::DialogTemplate& dialog, ui::DialogHandler& handler,
                   QWidget* owner)
    : QDialog(owner), template_(dialog), handler_(handler), units_(DialogFont(dialog)) {
  // Title bar with system menu and close box, a fixed frame, no help button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(ToQt(dialog.caption));
  // The same font that units_ was made from, so that control sizes and the texts in them stay in
  // proportion.
  setFont(DialogFont(dialog));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The window takes its size from the layout: the fixed client area plus the menu bar, if there
  // is one. The user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  client_ = new QWidget(this);
  client_->setFixedSize(units_.ToPixels(dialog.width, dialog.height));
  layout->addWidget(client_);
  // Needs the layout made above, as it hands the bar to layout(); BuildControls likewise needs
  // client_ as the parent of its widgets.
  BuildMenu();
  BuildControls();
}

QtWindow::~QtWindow() = default;

void QtWindow::BuildMenu() {
  if (template_.menu == nullptr) return;
  menu_bar_ = new FormMenuBar(this);
  // The window's own bar, never a desktop-wide one.
  menu_bar_->setNativeMenuBar(false);
  for (const resources::MenuEntry& entry : template_.menu->entries) {
    // An entry with a command of its own becomes an action on the bar itself, without a menu; its
    // items are not looked at.
    if (entry.command_id != 0) {
      QAction* action = menu_bar_->addAction(ToQt(entry.title));
      const int id = entry.command_id;
      bar_commands_[id] = action;
      connect(action, &QAction::triggered, this, [this, id] { UserCommand(id); });
      continue;
    }
    QMenu* menu = menu_bar_->addMenu(ToQt(entry.title));
    for (const resources::MenuItem& item : entry.items) {
      if (item.id == 0) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(ToQt(item.text));
      action->setEnabled(!item.grayed);
      const int id = item.id;
      menu_items_[id] = action;
      connect(action, &QAction::triggered, this, [this, id, action](bool) {
        // Only the handler sets check marks: undo Qt's own toggle.
        if (action->isCheckable()) action->setChecked(!action->isChecked());
        UserCommand(id);
      });
    }
  }
  // The layout keeps the bar above the client area, so the controls' template positions need no
  // shift for its height.
  layout()->setMenuBar(menu_bar_);
}

// Widgets are created in template order, which gives these siblings both their stacking and their
// default tab order.
void QtWindow::BuildControls() {
  for (const Control& control : template_.controls) {
    QWidget* widget = CreateControl(control);
    widget->setGeometry(units_.ToPixels(control.rect));
    if (control.kind == ControlKind::kComboBox) {
      widget->setGeometry(
          QRect(widget->geometry().topLeft(), QSize(widget->width(), units_.Y(kComboFieldHeight))));
    }
    widget->setEnabled(!Has(control, resources::kDisabled));
    if (Has(control, resources::kHidden)) widget->hide();
    // Controls with the id kStatic are not filed, so no call by id reaches them. Where two
    // controls share an id, the later one replaces the earlier. The Item points into
    // template_.controls, so that list must not change while the window lives.
    if (control.id != resources::kStatic) items_[control.id] = Item{&control, widget};
  }
}

QWidget* QtWindow::CreateControl(const Control& control) {
  const QString caption = ToQt(control.caption);
  const int id = control.id;
  switch (control.kind) {
    case ControlKind::kGroupBox:
      return new GroupFrame(caption, client_);
    case ControlKind::kLabel:
      return new QLabel(caption, client_);
    case ControlKind::kBitmap: {
      auto* picture = new QLabel(client_);
      picture->setPixmap(PaintLogo(units_.ToPixels(control.rect).size()));
      return picture;
    }
    case ControlKind::kEdit: {
      auto* edit = new QLineEdit(caption, client_);
      edit->setReadOnly(Has(control, resources::kReadOnly));
      if (Has(control, resources::kDigitsOnly)) {
        // The edit is the validator's parent: it deletes it, and SetItemText finds it again as a
        // child.
        edit->setValidator(new DigitsValidator(edit));
      }
      if (Has(control, resources::kNotifyChange)) {
        // textEdited: changes by the user; SetItemText runs the command itself.
        connect(edit, &QLineEdit::textEdited, this, [this, id] { UserCommand(id); });
      }
      return edit;
    }
    case ControlKind::kPushButton: {
      auto* button = new QPushButton(caption, client_);
      button->setDefault(Has(control, resources::kDefaultButton));
      connect(button, &QPushButton::clicked, this, [this, id] { UserCommand(id); });
      return button;
    }
    case ControlKind::kCheckBox: {
      auto* box = new FormCheckBox(caption, client_);
      // clicked, unlike toggled, is not sent by setChecked, so a mark set through CheckItem runs
      // no command.
      connect(box, &QCheckBox::clicked, this, [this, id] { UserCommand(id); });
      return box;
    }
    case ControlKind::kRadioButton: {
      auto* radio = new FormRadioButton(caption, control.radio_group == 0, client_);
      if (control.radio_group > 0) {
        // A reference to the map's own entry: the first button of a group finds it null and
        // creates the group, and later ones with the same number join it.
        QButtonGroup*& group = radio_groups_[control.radio_group];
        if (group == nullptr) {
          group = new QButtonGroup(this);
          group->setExclusive(true);
        }
        group->addButton(radio);
      }
      connect(radio, &QRadioButton::clicked, this, [this, id] { UserCommand(id); });
      return radio;
    }
    case ControlKind::kComboBox:
      return new FormComboBox(Has(control, resources::kSorted), client_);
  }
  return new QWidget(client_);
}

const QtWindow::Item* QtWindow::Find(int id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : &it->second;
}

QWidget* QtWindow::control(int id) const {
  const Item* item = Find(id);
  return item == nullptr ? nullptr : item->widget;
}

// Menu items are searched first, so an id used in both places gives the menu item.
QAction* QtWindow::menu_action(int id) const {
  auto item = menu_items_.find(id);
  if (item != menu_items_.end()) return item->second;
  auto command = bar_commands_.find(id);
  return command == bar_commands_.end() ? nullptr : command->second;
}

// OnInit may already call End. The caller must then not start exec(), which is why RunModal checks
// ended() in between.
void QtWindow::Init() {
  BusyScope busy(busy_depth_);
  handler_.OnInit(*this);
}

void QtWindow::Command(int id) {
  UserCommand(id);
}

// The gate for whatever the user starts. A command that arrives while a handler call is running is
// dropped, not kept for later.
void QtWindow::UserCommand(int id) {
  if (busy() || ended_) return;
  RunHandler(id);
}

// Makes no check of its own, so calls may nest: SetItemText and Click use it to reach the handler
// even from inside another call.
void QtWindow::RunHandler(int id) {
  BusyScope busy(busy_depth_);
  handler_.OnCommand(*this, id);
}

std::string QtWindow::ItemText(int id, std::size_t max_chars) const {
  const Item* item = Find(id);
  if (item == nullptr) return {};
  QString text;
  if (auto* edit = qobject_cast<QLineEdit*>(item->widget)) {
    text = edit->text();
  } else if (auto* combo = qobject_cast<QComboBox*>(item->widget)) {
    text = combo->currentText();
  } else if (auto* button = qobject_cast<QAbstractButton*>(item->widget)) {
    text = button->text();
  } else if (auto* label = qobject_cast<QLabel*>(item->widget)) {
    text = label->text();
  }
  return ui::Utf8Prefix(text.toStdString(), max_chars);
}

void QtWindow::SetItemText(int id, std::string_view text) {
  const Item* item = Find(id);
  if (item == nullptr) return;
  const QString value = ToQt(text);
  if (auto* edit = qobject_cast<QLineEdit*>(item->widget)) {
    // An equal text ends here without a command. This also stops the recursion when a handler
    // answers a change command by writing the same text back.
    if (edit->text() == value) return;
    // The validator guards typing only: the program's text is taken as is.
    if (auto* digits = edit->findChild<DigitsValidator*>()) digits->SetProgramText(value);
    edit->setText(value);
    // Shown from its start, as the window system shows a text set by the
    // program: "connecting...." rather than the blanks that pad it.
    edit->setCursorPosition(0);
    // Goes past UserCommand, which would drop the notice when the text is set from inside a
    // handler call.
    if (Has(*item->control, resources::kNotifyChange)) RunHandler(id);
  } else if (auto* combo = qobject_cast<QComboBox*>(item->widget)) {
    combo->setEditText(value);
  } else if (auto* button = qobject_cast<QAbstractButton*>(item->widget)) {
    button->setText(value);
  } else if (auto* label = qobject_cast<QLabel*>(item->widget)) {
    label->setText(value);
  }
}

void QtWindow::EnableItem(int id, bool enabled) {
  if (const Item* item = Find(id)) item->widget->setEnabled(enabled);
}

bool QtWindow::IsItemEnabled(int id) const {
  const Item* item = Find(id);
  // Asks about the control relative to this window, so it still counts as enabled while the window
  // as a whole is disabled.
  return item != nullptr && item->widget->isEnabledTo(this);
}

void QtWindow::CheckItem(int id, bool checked) {
  const Item* item = Find(id);
  if (item == nullptr) return;
  auto* button = qobject_cast<QAbstractButton*>(item->widget);
  if (button == nullptr || !button->isCheckable()) return;
  QButtonGroup* group = button->group();
  // An exclusive group refuses to uncheck its checked button.
  if (group != nullptr && !checked) group->setExclusive(false);
  button->setChecked(checked);
  // Turning exclusiveness back on checks nothing by itself, so the group may be left with no
  // button checked.
  if (group != nullptr && !checked) group->setExclusive(true);
}

bool QtWindow::IsItemChecked(int id) const {
  const Item* item = Find(id);
  if (item == nullptr) return false;
  auto* button = qobject_cast<QAbstractButton*>(item->widget);
  return button != nullptr && button->isChecked();
}

bool QtWindow::Click(int id) {
  const Item* item = Find(id);
  // isHidden tells whether the control itself was hidden; a test for visibility would also fail
  // for every control while the window is not on the screen.
  if (ended_ || item == nullptr || !item->widget->isEnabledTo(this) || item->widget->isHidden()) {
    return false;
  }
  auto* button = qobject_cast<QAbstractButton*>(item->widget);
  if (button == nullptr) return false;
  // What the widgets do on a real click before their command.
  if (item->control->kind == ControlKind::kCheckBox) {
    button->setChecked(!button->isChecked());
  } else if (item->control->kind == ControlKind::kRadioButton && item->control->radio_group > 0) {
    // Checking it clears the others in its group. A radio button with radio_group 0 reaches the
    // handler with its mark unchanged.
    button->setChecked(true);
  }
  RunHandler(id);
  return true;
}

void QtWindow::ComboAdd(int id, std::string_view text) {
  const Item* item = Find(id);
  if (item == nullptr) return;
  if (auto* combo = dynamic_cast<FormComboBox*>(item->widget)) combo->AddItem(ToQt(text));
}

void QtWindow::ComboSelect(int id, int index) {
  const Item* item = Find(id);
  if (item == nullptr) return;
  if (auto* combo = dynamic_cast<FormComboBox*>(item->widget)) combo->Select(index);
}

int QtWindow::ComboSelection(int id) const {
  const Item* item = Find(id);
  // An unknown id and a control that is no combo box both give kNoSelection.
  if (item == nullptr) return ui::kNoSelection;
  auto* combo = dynamic_cast<FormComboBox*>(item->widget);
  return combo == nullptr ? ui::kNoSelection : combo->Selection();
}

void QtWindow::CheckMenuItem(int id, bool checked) {
  // Only items inside menus are found here; a command on the bar itself cannot carry a check mark.
  auto it = menu_items_.find(id);
  if (it == menu_items_.end()) return;
  // Checkable only while checked: an unchecked item shows no box at all.
  it->second->setCheckable(checked);
  it->second->setChecked(checked);
}

bool QtWindow::IsMenuItemChecked(int id) const {
  auto it = menu_items_.find(id);
  return it != menu_items_.end() && it->second->isChecked();
}

void QtWindow::Repaint() {
  // Paints before it returns, where update() would wait for the event loop, which does not run
  // while a handler is at work.
  repaint();
}

void QtWindow::End(int result) {
  if (ended_) return;
  // Set before done(), so that a close event arriving from there on is accepted and no further
  // user command gets through. Only the first call counts; a later result is ignored.
  ended_ = true;
  end_result_ = result;
  done(result);
}

// QDialog calls this for Escape. Its own version would close the window at once, without asking
// the handler.
void QtWindow::reject() {
  UserCommand(res::kCancelCommand);
}

void QtWindow::closeEvent(QCloseEvent* event) {
  // QDialog's closeEvent is not called on either path, as it would call reject() and so send the
  // cancel command a second time.
  if (ended_) {
    event->accept();
    return;
  }
  // The close box is a command like the Escape key; only End closes.
  event->ignore();
  UserCommand(res::kCancelCommand);
}

void QtWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centres on the first showing only, so a window the user has moved stays put when it is shown
  // again.
  if (centred_ || !template_.centered) return;
  centred_ = true;
  QScreen* on = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (on == nullptr) return;
  // The frame counts the title bar, and move() places the frame too. On a free area of 1920 by
  // 1040 at the origin, a frame of 400 by 300 goes to (760, 370).
  QRect frame = frameGeometry();
  frame.moveCenter(on->availableGeometry().center());
  move(frame.topLeft());
}

}  // namespace orv::gui
