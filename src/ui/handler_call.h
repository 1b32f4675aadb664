// A call of a window's DialogHandler in progress. A window layer counts the
// running calls in one int for as long as each lives: while it is above
// zero the window is busy and drops the user's input.
#pragma once

namespace orv::ui {

class HandlerCall {
 public:
  explicit HandlerCall(int& depth) : depth_(depth) { ++depth_; }
  ~HandlerCall() { --depth_; }
  HandlerCall(const HandlerCall&) = delete;
  HandlerCall& operator=(const HandlerCall&) = delete;

 private:
  int& depth_;
};

}  // namespace orv::ui
