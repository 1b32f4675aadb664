// The process's handlers for SIGINT and SIGTERM (Ctrl-C, a kill): they only
// count the signals, in one lock-free word, and keep the first one's number.
//
// POSIX: they do not restart the call they cut short (no SA_RESTART), so a
// read of a terminal or a FIFO and an open that waits for a FIFO's writer
// return at once (EINTR). A second signal ends the program wherever it is:
// the link stops the command at its next wait and the command line cleans
// up; should the program not have ended a second later (a library that
// retries what the signal cut short), it ends then with exit code 128 + the
// first signal's number. After the second signal the handlers are gone: a
// third one ends the program as the system does.
// Windows and the browser: the C library's handlers, which only count.
#pragma once

namespace orv::platform {

struct SignalsSeen {
  int count = 0;
  int first = 0;  // the number of the first signal; 0 before any
};

// Installs the handlers for SIGINT and SIGTERM.
void InstallStopHandlers();
// What the handlers have seen so far.
SignalsSeen StopSignalsSeen();

}  // namespace orv::platform
