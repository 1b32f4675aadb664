// How wide a window must be for a window manager to show its whole caption.
//
// Title bars draw the caption in a bold font, often larger than the
// program's own, beside the window icon and the minimise, maximise and close
// buttons. Qt leaves too little room for that, so a message box with a
// short text showed "E...r" or "calib... sful!".
#pragma once

#include <QString>

class QMessageBox;

namespace orv::gui {

// The width in pixels that shows `caption` whole in a title bar.
int CaptionWidth(const QString& caption);

// Makes `box` at least CaptionWidth of its window title wide.
void WidenForCaption(QMessageBox& box);
// Makes `box` at least `width` pixels wide.
void WidenBox(QMessageBox& box, int width);

}  // namespace orv::gui
