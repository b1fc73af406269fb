// SPDX-License-Identifier: MIT
// The signals of a run. SIGINT is the break key and only raises a flag
// (and notes whether the terminal echoed it).
// Every other signal whose default action ends the process first puts the
// terminal's settings back and then ends the run by that same signal.
// SIGTSTP gives the terminal back before the run stops, and SIGCONT takes
// the run's own settings up again. SIGXFSZ is ignored, so a write past the
// file-size limit fails (101). A write to a pipe whose reader has gone ends
// the run by SIGPIPE, as every filter's does. A signal that the parent
// ignored (nohup, a background job of a script) stays ignored.
#pragma once

#include <csignal>

#include "platform/expected.h"

namespace platform {

// At the start: the break key, SIGPIPE and SIGXFSZ, and nothing more.
void installSignalHandlers();
// The handlers of the signals that end or stop a run: installed once the
// run has something to put right at its end (key mode, a new file).
void guardEndingSignals();

namespace detail {
extern volatile sig_atomic_t breakFlag;
}
// Asked at every line read: a load, no call.
inline bool breakRequested() { return detail::breakFlag != 0; }
inline void clearBreakRequest() { detail::breakFlag = 0; }
// True when the last break came from the terminal's interrupt key and the
// terminal showed it as ^C itself.
bool breakEchoedByTerminal();

// A file that a signal ending the run removes: the new file of a
// replacement that is not complete, by its folder and its name there (which
// must stay valid until keepAtSignalEnd).
void removeAtSignalEnd(int folder, const char* name);
void keepAtSignalEnd();

// The end of a run that the break key ended, once the terminal is given
// back: on a POSIX host the run ends by SIGINT itself, as the shell expects
// of a run it interrupted, so that a loop of runs stops too. Gives the exit
// status when the run goes on (SIGINT ignored).
int endByBreak();

// Called when a write finds the reader of its pipe gone: puts the
// terminal's settings back and ends the run by SIGPIPE. Returns only when
// the parent ignored SIGPIPE; the write then fails.
void endRunOnBrokenPipe();

// Waits until the descriptor has input (true) or the timeout, in
// milliseconds (-1 for none), runs out (false). The break key ends the wait
// with its code; nothing is lost between the test of the break flag and
// the wait.
Result<bool> waitForInput(int descriptor, int timeoutMilliseconds);
// The same for room to write.
Result<bool> waitForOutput(int descriptor, int timeoutMilliseconds);

}  // namespace platform
