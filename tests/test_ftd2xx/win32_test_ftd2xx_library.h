// The test ftd2xx.dll loaded into the test program (or benchmark) for as
// long as this object lives, so that the devices it is given stay while the
// program opens and closes the library again and again.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "test_ftd2xx/test_ftd2xx.h"

namespace orv::testing {

class TestFtd2xxLibrary {
 public:
  // Where the build put it.
  static std::wstring Path() { return std::filesystem::path(ORVENTA_TEST_FTD2XX).wstring(); }

  TestFtd2xxLibrary() : module_(::LoadLibraryW(Path().c_str())) {
    if (module_ != nullptr) {
      configure_ = reinterpret_cast<TestFtd2xxConfigure>(
          reinterpret_cast<void (*)()>(::GetProcAddress(module_, kTestFtd2xxConfigure)));
    }
  }
  ~TestFtd2xxLibrary() {
    if (configure_ != nullptr) configure_({});
    if (module_ != nullptr) ::FreeLibrary(module_);
  }
  TestFtd2xxLibrary(const TestFtd2xxLibrary&) = delete;
  TestFtd2xxLibrary& operator=(const TestFtd2xxLibrary&) = delete;

  bool loaded() const { return configure_ != nullptr; }
  void Configure(const TestFtd2xxSetup& setup) const { configure_(setup); }

 private:
  HMODULE module_;
  TestFtd2xxConfigure configure_ = nullptr;
};

}  // namespace orv::testing
