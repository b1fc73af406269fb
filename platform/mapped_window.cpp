/*
 * Keeps one mapping in data_ and length_: map replaces it, extend grows it and unmap clears both
 * fields, which change only once the kernel has agreed.
 */
#include "platform/mapped_window.h"

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

bool MappedWindow::map(int descriptor, std::uint64_t offset, std::size_t length) {
  void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, static_cast<off_t>(offset));
  if (mapped == MAP_FAILED) return false;
  // The old window goes only after the new mapping has succeeded.
  unmap();
  madvise(mapped, length, MADV_SEQUENTIAL);
  data_ = static_cast<const Byte*>(mapped);
  length_ = length;
  return true;
}

// Needs a mapped window and a length not below length_, as the subtraction is unsigned. Pointers
// from data() may go stale: the mapping can move.
bool MappedWindow::extend(std::size_t length) {
  void* moved = mremap(const_cast<Byte*>(data_), length_, length, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) return false;
  auto* start = static_cast<Byte*>(moved);
  madvise(start + length_, length - length_, MADV_POPULATE_READ);  // as MAP_POPULATE does
  madvise(start, length, MADV_SEQUENTIAL);
  data_ = start;
  length_ = length;
  return true;
}

std::size_t pageSize() {
  static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

void MappedWindow::unmap() {
  if (data_ == nullptr) return;
  munmap(const_cast<Byte*>(data_), length_);
  data_ = nullptr;
  length_ = 0;
}

}  // namespace platform
