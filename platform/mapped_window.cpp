#include "platform/mapped_window.h"

#include <sys/mman.h>

namespace platform {

bool MappedWindow::map(int descriptor, std::uint64_t offset, std::size_t length) {
  unmap();
  void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, static_cast<off_t>(offset));
  if (mapped == MAP_FAILED) return false;
  madvise(mapped, length, MADV_SEQUENTIAL);
  data_ = static_cast<const Byte*>(mapped);
  length_ = length;
  return true;
}

void MappedWindow::unmap() {
  if (data_ == nullptr) return;
  munmap(const_cast<Byte*>(data_), length_);
  data_ = nullptr;
  length_ = 0;
}

}  // namespace platform
