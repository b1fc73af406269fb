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

  // Maps length bytes from offset (a multiple of the page size) in place of
  // what was mapped before; false when the host refuses, and then the window
  // stays as it was.
  bool map(int descriptor, std::uint64_t offset, std::size_t length);
  // Makes the window longer, keeping what is mapped; false when the host
  // refuses, and then the window stays as it was.
  bool extend(std::size_t length);
  void unmap();
  const Byte* data() const { return data_; }

 private:
  const Byte* data_ = nullptr;
  std::size_t length_ = 0;
};

std::size_t pageSize();

// A touched page of a mapped file that has gone (the file was cut short by
// another program) ends the process with code 161: this hook shows the
// stop message first. It must be safe to call from a signal handler.
void setMappedReadFaultHook(void (*hook)());

}  // namespace platform
