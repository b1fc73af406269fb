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

#include "platform/expected.h"

namespace platform::windows {

// Why a transfer moved nothing: the system's error, or a wait that was
// left (the break key, or the time allowed). {} is no failure.
struct TransferFailure {
  DWORD error;  // 0 when the wait was left
  bool waitLeft;
};
constexpr bool isFailure(TransferFailure failure) { return failure.error != 0 || failure.waitLeft; }

// How many bytes a transfer moved, or why it failed. Kept apart from the
// codes, so that its caller can tell a pipe whose other end has gone.
using Transfer = Expected<DWORD, TransferFailure>;

inline constexpr TransferFailure waitLeft{0, true};

// A transfer as the system reported it: failed when it set an error.
inline Transfer transferOf(DWORD error, DWORD count) {
  if (error != 0) return TransferFailure{error, false};
  return count;
}

enum class StreamWait {
  untilBreak,  // as long as it takes, but not past the break key
  aMoment,     // the run is ending, after a break too: a stalled pipe must not hold it
};

Transfer readStream(HANDLE handle, void* into, std::size_t capacity);
// One write of up to count bytes.
Transfer writeStream(HANDLE handle, const void* bytes, std::size_t count, StreamWait wait = StreamWait::untilBreak);

}  // namespace platform::windows
