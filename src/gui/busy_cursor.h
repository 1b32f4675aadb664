// The cursor over the program's windows while a command runs.
//
// A command drops the user's input until it returns (it waits on the
// controller); the busy cursor shows that. Where a command waits for the
// user instead (a message box, a dialog, the file chooser), the cursors are
// the normal ones until the user has answered.
#pragma once

namespace orv::gui {

// While it lives, the busy cursor shows over every window of the program.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// While it lives, a busy cursor that shows is put aside.
class UserTurn {
 public:
  UserTurn();
  ~UserTurn();
  UserTurn(const UserTurn&) = delete;
  UserTurn& operator=(const UserTurn&) = delete;

 private:
  bool was_busy_ = false;
};

}  // namespace orv::gui
