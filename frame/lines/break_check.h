// SPDX-License-Identifier: MIT
// How the line files reach the break key without knowing the console: a
// read or write that waits, or a new line taken, asks this check, which
// ends the run when the break key was pressed.
#pragma once

namespace frame {

class BreakCheck {
 public:
  virtual void breakTest() = 0;

 protected:
  ~BreakCheck() = default;
};

}  // namespace frame
