// SPDX-License-Identifier: MIT
// Writes to a regular file in a thread of its own: the writer hands over a
// buffer, fills its next one while the system copies the first into the
// file, and waits for that write before it hands over the next or writes
// anything else. The thread takes no signal, so that the break key and the
// signals that end a run reach the run's own thread. A host without it,
// or a file of another kind, is written by the caller itself.
#pragma once

#include <cstddef>

#include "platform/expected.h"
#include "platform/host_file.h"

namespace platform {

class WriteBehind {
 public:
  WriteBehind() = default;
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;
  // Waits for the write at hand and ends the thread.
  ~WriteBehind();

  // Whether writes to file can go behind: a regular file, on a host whose
  // thread could be started, with a processor free for it when the first
  // write is handed over (asked once).
  bool suits(const HostFile& file);
  // Starts the write of the bytes to file, which must stay as they are
  // until wait; none may be at hand.
  void start(HostFile& file, const void* bytes, std::size_t count);
  // Whether a write is at hand.
  bool busy() const { return busy_; }
  // Waits for the write at hand to end; gives what HostFile::write gave.
  // The bytes may then be written again at once. The thread may still be
  // taking their lines out of the caches, which only names their
  // addresses: they are freed only after settle, or this object's end.
  Result<std::size_t> wait();
  // Waits until the thread no longer names the bytes of any write.
  void settle();

 private:
  struct Thread;
  Thread* thread_ = nullptr;
  bool declined_ = false;  // the thread did not start, or no processor was free
  bool busy_ = false;
};

}  // namespace platform
