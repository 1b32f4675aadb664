// Opening the window system for the window program.
#pragma once

#include <QApplication>
#include <memory>

namespace orv::gui {

// The program's one line when no display can be opened; the program then
// ends with kNoDisplayExitCode.
inline constexpr char kNoDisplayText[] =
    "orventa-setup needs a graphical display; the command line is orventa";
inline constexpr int kNoDisplayExitCode = 2;

// Makes the QApplication (argc and argv as main got them; argc must outlive
// it). When Qt finds no display it would abort with its own text, which
// tells the user to reinstall: instead kNoDisplayText goes to standard error
// as one line and the process exits with kNoDisplayExitCode. The platform
// plugin's own warnings while it starts are dropped; other messages are
// printed as Qt prints them.
std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv);

}  // namespace orv::gui
