#include "gui/caption_width.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <algorithm>

namespace orv::gui {
namespace {

// Common window managers draw titles at 10 to 12 points.
constexpr int kTitlePointSize = 12;
// Icon, three buttons and the gaps between them, in lines of the title font.
constexpr int kTitleBarLines = 8;

}  // namespace

int CaptionWidth(const QString& caption) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  font.setPointSize(std::max(font.pointSize(), kTitlePointSize));
  const QFontMetrics metrics(font);
  return metrics.horizontalAdvance(caption) + kTitleBarLines * metrics.height();
}

void WidenForCaption(QMessageBox& box) {
  WidenBox(box, CaptionWidth(box.windowTitle()));
}

void WidenBox(QMessageBox& box, int width) {
  // The box fixes its own size when shown, from its layout's minimum: a
  // spacer across the layout is what makes it wider.
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace orv::gui
