// SPDX-License-Identifier: MIT
// The screen of the tools. The banner, the messages and the progress marks
// go to standard error. The questions (the prompts and the echo of what is
// typed) go there too, unless the keyboard is the controlling terminal and
// standard error is not that terminal: then they go to the terminal, so
// that a run with 2>log still shows what it asks. Bytes handed over are in
// the screen's character set already (see screen_charset.h); each call is
// one write, so that parallel runs do not mix within a line.
//
// A write that waits (a screen piped to a reader that does not read) is
// left when the break key is pressed.
#pragma once

#include <cstddef>

#include "platform/terminal.h"

namespace platform::screen {

enum class Target { messages, questions };

// Questions go to the terminal of the session from now on, when it is
// there and standard error is not that terminal.
void showQuestionsOn(const TerminalSession& terminal);

void show(Target target, const char* bytes, std::size_t count);

// The mark of the break key where the cursor was left: ^C and a line end,
// or only the line end where the terminal has shown the ^C itself. It is
// written only as far as it can be at once: the run must end even when the
// screen does not drain.
void showBreak(Target target);

// True when the screen was made for this run alone and goes when it ends
// (a Windows console opened for a program started from Explorer): a
// message at the end must then wait for a key to be read. Never on a
// POSIX host.
bool madeForThisRun();

// Blanks the screen and homes its cursor, when standard error is a
// terminal that TERM names (and not "dumb"); nothing otherwise.
void clear();

}  // namespace platform::screen
