// SPDX-License-Identifier: MIT
#include "platform/windows/stream_worker.h"

#include <cstdlib>
#include <cstring>

#include "platform/signals.h"
#include "platform/windows/handles.h"

namespace platform::windows {
namespace {

// Carries out one pipe read or write at a time on a worker thread started at first use. The caller
// fills the shared request and buffer, signals one event and waits for the other; this handover is
// all that guards them, so callers must not overlap. Once a wait is given up, the stuck flag stays
// set and later transfers return as interrupted, leaving alone the memory the worker may still be
// using.
constexpr std::size_t pieceLimit = 1 << 20;
constexpr DWORD momentMilliseconds = 200;

struct Request {
  HANDLE handle;
  bool write;
  DWORD count;
  DWORD done;
  DWORD error;
};

HANDLE worker = nullptr;
HANDLE requested = nullptr;  // auto reset: a request waits
HANDLE finished = nullptr;   // auto reset: the request is done
bool stuck = false;          // the worker is in an operation the caller left
Request request{};
char* buffer = nullptr;
std::size_t bufferSize = 0;

DWORD WINAPI work(void*) {
  for (;;) {
    if (WaitForSingleObject(requested, INFINITE) != WAIT_OBJECT_0) return 1;
    DWORD done = 0;
    const BOOL ok = request.write ? WriteFile(request.handle, buffer, request.count, &done, nullptr)
                                  : ReadFile(request.handle, buffer, request.count, &done, nullptr);
    request.done = done;
    // The last error belongs to the thread that made the call, so the worker must save it for the
    // caller.
    request.error = ok ? 0 : GetLastError();
    SetEvent(finished);
  }
}

bool ready(std::size_t size) {
  if (worker == nullptr) {
    requested = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    finished = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (requested == nullptr || finished == nullptr) return false;
    worker = CreateThread(nullptr, 64 * 1024, work, nullptr, 0, nullptr);
    if (worker == nullptr) return false;
  }
  // The buffer may move here, which is allowed only while the worker is idle; both callers test
  // the stuck flag first.
  if (bufferSize < size) {
    char* bigger = static_cast<char*>(std::realloc(buffer, size));
    if (bigger == nullptr) return false;
    buffer = bigger;
    bufferSize = size;
  }
  return true;
}

Transfer carryOut(HANDLE handle, bool write, std::size_t count, StreamWait wait) {
  // A break that came first is not carried out behind the caller's back.
  if (wait == StreamWait::untilBreak && breakRequested()) return waitLeft;
  request = {handle, write, static_cast<DWORD>(count), 0, 0};
  SetEvent(requested);
  bool done = false;
  if (wait == StreamWait::untilBreak) {
    const Result<bool> woken = waitForObject(finished, INFINITE);
    done = woken.ok() && woken.value();
  } else {
    done = WaitForSingleObject(finished, momentMilliseconds) == WAIT_OBJECT_0;
  }
  if (!done) {
    stuck = true;
    return waitLeft;
  }
  return transferOf(request.error, request.done);
}

}  // namespace

Transfer readStream(HANDLE handle, void* into, std::size_t capacity) {
  if (stuck) return waitLeft;
  const std::size_t piece = capacity < pieceLimit ? capacity : pieceLimit;
  if (!ready(piece)) return TransferFailure{ERROR_NOT_ENOUGH_MEMORY, false};
  const Transfer got = carryOut(handle, false, piece, StreamWait::untilBreak);
  if (got.ok() && got.value() > 0) std::memcpy(into, buffer, got.value());
  return got;
}

Transfer writeStream(HANDLE handle, const void* bytes, std::size_t count, StreamWait wait) {
  if (stuck) return waitLeft;
  const std::size_t piece = count < pieceLimit ? count : pieceLimit;
  if (!ready(piece)) return TransferFailure{ERROR_NOT_ENOUGH_MEMORY, false};
  std::memcpy(buffer, bytes, piece);
  return carryOut(handle, true, piece, wait);
}

}  // namespace platform::windows
