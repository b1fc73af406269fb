// SPDX-License-Identifier: MIT
// Where the tools' keys come from: the keyboard of the host, or, in tests,
// a script. A key is a character of code page 866, or the PC scan code of
// a key that has none (an extended key).
#pragma once

#include "platform/bytes.h"
#include "platform/expected.h"
#include "platform/terminal.h"

namespace platform {

struct Key {
  enum class Kind { character, extended };
  Kind kind;
  Byte code;
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for one keystroke. The break key ends the wait (Code::breakKey);
  // a keyboard that can give no more keys fails with Code::keyboardEnded.
  virtual Result<Key> next() = 0;
  // Drops every keystroke that waits.
  virtual void discardWaiting() = 0;
  // Brackets a typed line, so that the terminal stays in key mode for all
  // of it.
  virtual void beginLine() {}
  virtual void endLine() {}
  // Standard input carries the text: it must not be read as keys.
  virtual void refuseStandardInput() {}
};

// Keeps the key source in its line mode for as long as it lives.
class KeyLineScope {
 public:
  explicit KeyLineScope(KeySource& keys) : keys_(keys) { keys_.beginLine(); }
  KeyLineScope(const KeyLineScope&) = delete;
  KeyLineScope& operator=(const KeyLineScope&) = delete;
  ~KeyLineScope() { keys_.endLine(); }

 private:
  KeySource& keys_;
};

// The keyboard of this host, made on the first call: the terminal's (the
// console's on Windows), or without one the standard input stream, whose
// bytes are the keys, read one at a time so that a question takes exactly
// its answer and the rest stays for the next reader.
KeySource& hostKeyboard(TerminalSession& terminal);

}  // namespace platform
