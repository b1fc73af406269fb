// The signals of a run: SIGINT is the break key and only raises a flag;
// SIGTERM and SIGHUP end the process by that signal once the terminal's
// settings are back; SIGPIPE is ignored, so a closed pipe is a write failure.
#pragma once

namespace platform {

void installSignalHandlers();

bool breakRequested();
void clearBreakRequest();

// Waits until the descriptor has input, the timeout (in milliseconds, -1
// for none) runs out, or the break key is pressed. Nothing is lost between
// the test of the break flag and the wait.
enum class WaitResult { ready, timedOut, interrupted, failed };
WaitResult waitForInput(int descriptor, int timeoutMilliseconds);

}  // namespace platform
