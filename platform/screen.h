// The screen of the tools: the standard error stream. The tools' own texts
// are code page 866 and are shown as UTF-8, unless the locale's character
// set is code page 866 itself; host text (a file name from the command
// line) is shown as given. Every write is out when it returns.
#pragma once

#include "platform/bytes.h"

namespace platform::screen {

void writeCp866(ByteView text);
void writeHost(ByteView text);
bool isTerminal();
// Blanks a terminal screen and homes its cursor; nothing otherwise.
void clear();

}  // namespace platform::screen
