/*
 * Gives umockdev's GObject testbed a C++ owner: the constructor takes one reference, the
 * destructor drops it, and GLib's strings and errors are copied into std::string and freed at
 * once.
 */
#include "umockdev/umockdev_testbed.h"

#include <umockdev.h>

namespace orv::testing {

UmockdevTestbed::UmockdevTestbed() : testbed_(umockdev_testbed_new()) {
  gchar* root = umockdev_testbed_get_root_dir(testbed_);
  root_ = root;
  g_free(root);
}

UmockdevTestbed::~UmockdevTestbed() {
  g_object_unref(testbed_);
}

bool UmockdevTestbed::Active() {
  return umockdev_in_mock_environment() != FALSE;
}

// *error is written only on failure.
bool UmockdevTestbed::Add(const std::string& description, std::string* error) {
  GError* failure = nullptr;
  if (umockdev_testbed_add_from_string(testbed_, description.c_str(), &failure) != FALSE) {
    return true;
  }
  *error = failure != nullptr ? failure->message : "unknown failure";
  g_clear_error(&failure);
  return false;
}

}  // namespace orv::testing
