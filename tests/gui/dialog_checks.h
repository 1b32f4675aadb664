// What the window-level tests of the service dialogs look at: choosing a
// menu item with the mouse, the controls a dialog shows and where, and
// layout faults a user would see (overlaps, clipped captions).
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <vector>

#include "gui/qt_window.h"

namespace orv::gui::testing {

// Clicks the menu bar's entry and then the item in its drop-down (or the
// entry itself when it is a command on the bar).
inline void ChooseMenuItem(QtWindow& window, int id) {
  QAction* item = window.menu_action(id);
  QMenuBar* bar = window.menu_bar();
  if (item == nullptr || bar == nullptr) qFatal("menu item %d missing", id);
  for (QAction* entry : bar->actions()) {
    QMenu* menu = entry->menu();
    if (entry != item && (menu == nullptr || !menu->actions().contains(item))) continue;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(entry).center());
    if (entry == item) return;
    if (!menu->isVisible()) qFatal("menu of item %d did not open", id);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    return;
  }
  qFatal("menu item %d is in no menu", id);
}

inline QString CaptionOf(const QWidget* widget) {
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
  return {};
}

// The control's id, or its caption for a static one.
inline QString Describe(const QtWindow& window, const QWidget* widget) {
  for (const resources::Control& control : window.dialog_template().controls) {
    if (control.id != resources::kStatic && window.control(control.id) == widget) {
      return QString::number(control.id);
    }
  }
  return '"' + CaptionOf(widget) + '"';
}

// The direct child of the client area with this caption (label, group box).
template <typename T>
T* Captioned(const QtWindow& window, const QString& caption) {
  for (T* widget : window.client()->findChildren<T*>(Qt::FindDirectChildrenOnly)) {
    if (CaptionOf(widget) == caption) return widget;
  }
  return nullptr;
}

// What the user sees of a control.
struct Shown {
  int id;
  QString caption;  // buttons only; empty for edits
  bool enabled;
  bool checked = false;
};

// Mismatches between the dialog and `expected`, one line each.
inline QStringList ShownProblems(const QtWindow& window, const std::vector<Shown>& expected) {
  QStringList problems;
  for (const Shown& want : expected) {
    QWidget* widget = window.control(want.id);
    const QString id = QString::number(want.id);
    if (widget == nullptr) {
      problems << id + " missing";
      continue;
    }
    if (!widget->isVisibleTo(&window)) problems << id + " hidden";
    if (widget->isEnabledTo(&window) != want.enabled) {
      problems << id + (want.enabled ? " disabled" : " enabled");
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      if (button->text() != want.caption) problems << id + " reads \"" + button->text() + '"';
      if (button->isChecked() != want.checked) problems << id + " check mark wrong";
    }
  }
  return problems;
}

// Controls (by id) and labels (by text) that must lie wholly inside the
// group box titled `group`.
inline QStringList GroupProblems(const QtWindow& window, const QString& group,
                                 const std::vector<int>& ids, const QStringList& labels) {
  QStringList problems;
  QGroupBox* box = Captioned<QGroupBox>(window, group);
  if (box == nullptr) return {"no group box \"" + group + '"'};
  std::vector<QWidget*> members;
  for (int id : ids) members.push_back(window.control(id));
  for (const QString& label : labels) {
    QLabel* widget = Captioned<QLabel>(window, label);
    if (widget == nullptr) problems << "no label \"" + label + '"';
    members.push_back(widget);
  }
  for (QWidget* member : members) {
    if (member != nullptr && !box->geometry().contains(member->geometry())) {
      problems << Describe(window, member) + " not inside \"" + group + '"';
    }
  }
  return problems;
}

// The width a control's caption needs to be shown whole.
inline int NeededWidth(const QWidget* widget) {
  const QFontMetrics metrics = widget->fontMetrics();
  if (auto* label = qobject_cast<const QLabel*>(widget)) {
    return label->pixmap().isNull() ? metrics.horizontalAdvance(label->text()) : 0;
  }
  if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) {
    return widget->sizeHint().width();
  }
  if (auto* button = qobject_cast<const QPushButton*>(widget)) {
    return metrics.horizontalAdvance(button->text()) + 2 * metrics.averageCharWidth();
  }
  if (auto* box = qobject_cast<const QGroupBox*>(widget)) {
    return metrics.horizontalAdvance(box->title()) + 4 * metrics.averageCharWidth();
  }
  return 0;
}

// Controls outside the client area, overlapping one another, straddling a
// group box's frame, or too narrow for their caption.
inline QStringList LayoutProblems(const QtWindow& window) {
  QStringList problems;
  const QRect area = window.client()->rect();
  std::vector<QWidget*> groups;
  std::vector<QWidget*> controls;
  for (QWidget* child : window.client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isVisibleTo(&window)) continue;
    const QString name = Describe(window, child);
    if (!area.contains(child->geometry())) problems << name + " outside the window";
    if (NeededWidth(child) > child->width()) {
      problems << name +
                      QString(" needs %1 px, has %2").arg(NeededWidth(child)).arg(child->width());
    }
    (qobject_cast<QGroupBox*>(child) != nullptr ? groups : controls).push_back(child);
  }
  for (std::size_t i = 0; i < controls.size(); ++i) {
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      if (controls[i]->geometry().intersects(controls[j]->geometry())) {
        problems << Describe(window, controls[i]) + " overlaps " + Describe(window, controls[j]);
      }
    }
    for (QWidget* group : groups) {
      const QRect box = group->geometry();
      const QRect at = controls[i]->geometry();
      if (box.intersects(at) && !box.contains(at)) {
        problems << Describe(window, controls[i]) + " straddles " + Describe(window, group);
      }
    }
  }
  return problems;
}

}  // namespace orv::gui::testing
