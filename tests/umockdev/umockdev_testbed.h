// A umockdev testbed: while it lives, this process (started under
// umockdev-wrapper, which preloads umockdev's library) sees the testbed's
// /sys instead of the machine's, and its device nodes before the real /dev.
#pragma once

#include <string>

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace orv::testing {

class UmockdevTestbed {
 public:
  UmockdevTestbed();
  ~UmockdevTestbed();
  UmockdevTestbed(const UmockdevTestbed&) = delete;
  UmockdevTestbed& operator=(const UmockdevTestbed&) = delete;

  // True when umockdev's library is preloaded, so the testbed is what the
  // process sees; without it nothing is redirected.
  static bool Active();

  // Adds devices in umockdev's text form: a "P: /devices/..." line, then
  // "E:" properties, "A:" attributes, "L:" links and "N: name" for a device
  // node (a pseudo-terminal for ttys); a blank line ends each device.
  // Returns false with the reason in *error.
  bool Add(const std::string& description, std::string* error);

  // The directory that stands in for / (its sys/ and dev/).
  const std::string& root() const { return root_; }
  UMockdevTestbed* get() { return testbed_; }

 private:
  UMockdevTestbed* testbed_;
  std::string root_;
};

}  // namespace orv::testing
