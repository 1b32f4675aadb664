// What the window-level tests of the service dialogs look at: choosing a
// menu item with the mouse, the controls a dialog shows and where, and
// layout faults a user would see (overlaps, clipped captions).
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <string_view>
#include <utility>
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

inline QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString CaptionOf(const QWidget* widget) {
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  return {};
}

// The widget that shows a template control. Static ones (labels, group
// boxes) are the client's children at the control's rectangle, whatever
// class the window layer paints them with; a label must show its caption.
inline QWidget* WidgetOf(const QtWindow& window, const resources::Control& control) {
  if (control.id != resources::kStatic) return window.control(control.id);
  const QRect at = window.units().ToPixels(control.rect);
  for (QWidget* child : window.client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->geometry() != at) continue;
    if (control.kind == resources::ControlKind::kLabel &&
        CaptionOf(child) != FromUtf8(control.caption)) {
      continue;
    }
    return child;
  }
  return nullptr;
}

// The template's static control of this kind with this caption.
inline const resources::Control* StaticControl(const QtWindow& window, resources::ControlKind kind,
                                               const QString& caption) {
  for (const resources::Control& control : window.dialog_template().controls) {
    if (control.id == resources::kStatic && control.kind == kind &&
        FromUtf8(control.caption) == caption) {
      return &control;
    }
  }
  return nullptr;
}

// The label showing `caption`, or nullptr.
inline QWidget* Label(const QtWindow& window, const QString& caption) {
  const resources::Control* control =
      StaticControl(window, resources::ControlKind::kLabel, caption);
  return control == nullptr ? nullptr : WidgetOf(window, *control);
}

inline QString Describe(const resources::Control& control) {
  return control.id != resources::kStatic ? QString::number(control.id)
                                          : '"' + FromUtf8(control.caption) + '"';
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

// The group box titled `group` is shown, and the controls (by id) and the
// labels (by text) lie wholly inside it.
inline QStringList GroupProblems(const QtWindow& window, const QString& group,
                                 const std::vector<int>& ids, const QStringList& labels) {
  const resources::Control* box = StaticControl(window, resources::ControlKind::kGroupBox, group);
  QWidget* frame = box == nullptr ? nullptr : WidgetOf(window, *box);
  if (frame == nullptr || !frame->isVisibleTo(&window)) return {"no group box \"" + group + '"'};
  QStringList problems;
  std::vector<std::pair<QString, QWidget*>> members;
  for (int id : ids) members.emplace_back(QString::number(id), window.control(id));
  for (const QString& label : labels) {
    QWidget* widget = Label(window, label);
    if (widget == nullptr) problems << "no label \"" + label + '"';
    members.emplace_back('"' + label + '"', widget);
  }
  for (const auto& [name, member] : members) {
    if (member != nullptr && !frame->geometry().contains(member->geometry())) {
      problems << name + " not inside \"" + group + '"';
    }
  }
  return problems;
}

// The width a control's caption needs to be shown whole.
inline int NeededWidth(const resources::Control& control, const QWidget* widget) {
  const QFontMetrics metrics = widget->fontMetrics();
  const QString caption = FromUtf8(control.caption);
  switch (control.kind) {
    case resources::ControlKind::kLabel:
      return metrics.horizontalAdvance(caption);
    case resources::ControlKind::kCheckBox:
    case resources::ControlKind::kRadioButton:
      return widget->sizeHint().width();
    case resources::ControlKind::kPushButton:
      return metrics.horizontalAdvance(caption) + 2 * metrics.averageCharWidth();
    case resources::ControlKind::kGroupBox:
      return metrics.horizontalAdvance(caption) + 4 * metrics.averageCharWidth();
    default:
      return 0;
  }
}

// Controls missing, outside the client area, overlapping one another,
// straddling a group box's frame, or too narrow for their caption.
inline QStringList LayoutProblems(const QtWindow& window) {
  QStringList problems;
  const QRect area = window.client()->rect();
  std::vector<std::pair<const resources::Control*, QWidget*>> groups;
  std::vector<std::pair<const resources::Control*, QWidget*>> controls;
  for (const resources::Control& control : window.dialog_template().controls) {
    QWidget* widget = WidgetOf(window, control);
    if (widget == nullptr) {
      problems << Describe(control) + " missing";
      continue;
    }
    if (!widget->isVisibleTo(&window)) continue;
    if (!area.contains(widget->geometry())) problems << Describe(control) + " outside the window";
    if (NeededWidth(control, widget) > widget->width()) {
      problems << Describe(control) + QString(" needs %1 px, has %2")
                                          .arg(NeededWidth(control, widget))
                                          .arg(widget->width());
    }
    (control.kind == resources::ControlKind::kGroupBox ? groups : controls)
        .emplace_back(&control, widget);
  }
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const QRect at = controls[i].second->geometry();
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      if (at.intersects(controls[j].second->geometry())) {
        problems << Describe(*controls[i].first) + " overlaps " + Describe(*controls[j].first);
      }
    }
    for (const auto& [group, frame] : groups) {
      if (frame->geometry().intersects(at) && !frame->geometry().contains(at)) {
        problems << Describe(*controls[i].first) + " straddles " + Describe(*group);
      }
    }
  }
  return problems;
}

}  // namespace orv::gui::testing
