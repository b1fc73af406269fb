// SPDX-License-Identifier: MIT
// The Windows build has no threads library (the win32 thread model): its
// writer writes every buffer itself.
#include "platform/write_behind.h"

namespace platform {

WriteBehind::~WriteBehind() = default;

bool WriteBehind::suits(const HostFile&) { return false; }

void WriteBehind::start(HostFile&, const void*, std::size_t) {}

Result<std::size_t> WriteBehind::wait() { return std::size_t{0}; }

void WriteBehind::settle() {}

}  // namespace platform
