#include <emscripten.h>

#include "support/open_files.h"

namespace orv::testing {
namespace {

// Every open file of the program is a stream of Emscripten's file system.
EM_JS(int, OpenStreams, (), {
  return FS.streams.filter(function(stream) { return stream; }).length;
});

}  // namespace

int OpenFileDescriptors() {
  return OpenStreams();
}

}  // namespace orv::testing
