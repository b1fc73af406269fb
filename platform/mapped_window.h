// A read-only window of a regular file mapped into memory: the reader of a
// disk file scans its pages in place instead of copying them with read().
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"

namespace platform {

class MappedWindow {
 public:
  MappedWindow() = default;
  MappedWindow(const MappedWindow&) = delete;
  MappedWindow& operator=(const MappedWindow&) = delete;
  ~MappedWindow() { unmap(); }

  // Maps length bytes from offset (a multiple of the page size); false when
  // the host refuses, and the caller reads instead.
  bool map(int descriptor, std::uint64_t offset, std::size_t length);
  void unmap();
  const Byte* data() const { return data_; }

 private:
  const Byte* data_ = nullptr;
  std::size_t length_ = 0;
};

// A touched page of a mapped file that has gone (the file was cut short by
// another program) ends the process with code 161: this hook shows the
// stop message first. It must be safe to call from a signal handler.
void setMappedReadFaultHook(void (*hook)());

}  // namespace platform
