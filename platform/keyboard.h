// SPDX-License-Identifier: MIT
// The keyboard of this host: the controlling terminal, read key by key in
// non-canonical mode, or, without one, the standard input stream, whose
// bytes are the keys. Standard input is read one byte at a time, so that
// a question takes exactly its answer and the rest stays for the next
// reader.
#pragma once

#include <cstddef>

#include "platform/bytes.h"
#include "platform/terminal.h"

namespace platform {

struct KeyEvent {
  enum class Kind {
    character,    // code is the key's character (code page 866)
    extended,     // code is the PC scan code of a key without a character
    interrupted,  // the break key was pressed while waiting
    ended,        // the keyboard can give no more keys
  };
  Kind kind;
  Byte code;
};

// Where keys come from; the frame reads through this, and tests script it.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for one keystroke.
  virtual KeyEvent next() = 0;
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

class Keyboard final : public KeySource {
 public:
  explicit Keyboard(TerminalSession& terminal);

  KeyEvent next() override;
  void discardWaiting() override;
  void beginLine() override;
  void endLine() override;

  // Without a terminal there is no keyboard then, and a question ends the
  // run at once, reading nothing.
  void refuseStandardInput() override { standardInputRefused_ = true; }
  bool isTerminal() const { return isTerminal_; }

 private:
  enum class Read { byte, timedOut, interrupted, ended };
  Read readByte(Byte& into, int timeoutMilliseconds);
  void unreadByte() { --start_; }
  KeyEvent afterEscape(bool& recognised);
  KeyEvent controlSequence(bool& recognised);
  KeyEvent singleShiftSequence(bool& recognised);
  // A typed character in the locale's character set, as code page 866.
  bool decodeTyped(Byte lead, Byte& into);
  bool decodeUtf8(Byte lead, Byte& into);

  TerminalSession& terminal_;
  int descriptor_;
  bool isTerminal_;
  bool ended_ = false;
  bool standardInputRefused_ = false;
  bool terminalGranted_ = false;  // key mode could be had: the run is in the foreground
  Byte buffer_[256];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace platform
