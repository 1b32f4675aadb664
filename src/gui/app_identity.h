// What ties the running window program to its desktop entry: the desktop
// file's name (Wayland's app id), the X window class that the entry's
// StartupWMClass names, and the window icon drawn from the entry's own SVG
// icon.
#pragma once

namespace orv::gui {

// The desktop entry, packaging/org.orventa.pcsetup.desktop, without ".desktop".
inline constexpr char kDesktopFileName[] = "org.orventa.pcsetup";
// The application name, which Qt puts in both parts of WM_CLASS; the desktop
// entry's StartupWMClass.
inline constexpr char kWindowClass[] = "orventa-setup";

// Names the program and sets its window icon; call after the QApplication
// is made and before the first window is.
void ClaimDesktopIdentity();

}  // namespace orv::gui
