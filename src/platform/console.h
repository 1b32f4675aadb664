// The program's terminal shows its UTF-8 output as it is while this lives:
// a Windows console is switched to the UTF-8 code page and back at the end;
// elsewhere the terminal's own encoding is left alone. The build picks the
// system's file.
#pragma once

namespace orv::platform {

class Utf8Console {
 public:
  Utf8Console();
  ~Utf8Console();
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  unsigned previous_output_ = 0;
  unsigned previous_input_ = 0;
};

}  // namespace orv::platform
