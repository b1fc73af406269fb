// SPDX-License-Identifier: MIT
// Reads and writes of pipes, carried out by one worker thread while the
// caller waits for their end or for the break key. A read or write that
// waits on a pipe cannot be cancelled reliably; the caller leaves it
// instead, and the worker, stuck in it, takes no further work: the run is
// ending. The worker moves the bytes through a buffer of its own, so that
// it never touches the caller's memory after the caller has left.
#pragma once

#include <windows.h>

#include <cstddef>

namespace platform::windows {

struct StreamTransfer {
  DWORD count;       // bytes moved
  DWORD error;       // 0 unless the operation failed
  bool interrupted;  // the break key (or the time allowed) left the wait
};

enum class StreamWait {
  untilBreak,  // as long as it takes, but not past the break key
  aMoment,     // the run is ending, after a break too: a stalled pipe must not hold it
};

StreamTransfer readStream(HANDLE handle, void* into, std::size_t capacity);
// One write of up to count bytes.
StreamTransfer writeStream(HANDLE handle, const void* bytes, std::size_t count,
                           StreamWait wait = StreamWait::untilBreak);

}  // namespace platform::windows
