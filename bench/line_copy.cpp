// The least a line-by-line tool has to do with a disk file, as a yardstick
// for the benchmark: map the input window by window, find each CR, copy the
// line with its line end into a buffer, write the buffer out. No checks, no
// Ctrl-Z, no lines across windows: not a tool, only a floor.
//   line_copy IN OUT
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int in = open(argv[1], O_RDONLY);
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  struct stat info {};
  if (in < 0 || out < 0 || fstat(in, &info) != 0) return 1;
  const auto size = static_cast<std::size_t>(info.st_size);
  constexpr std::size_t window = 2 << 20;
  static char buffer[1 << 20];
  std::size_t used = 0;
  for (std::size_t offset = 0; offset < size; offset += window) {
    const std::size_t length = size - offset < window ? size - offset : window;
    void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, in, static_cast<off_t>(offset));
    if (mapped == MAP_FAILED) return 1;
    const char* bytes = static_cast<const char*>(mapped);
    for (std::size_t at = 0; at < length;) {
      const void* end = std::memchr(bytes + at, '\r', length - at);
      std::size_t line = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - bytes) + 2 - at
                                        : length - at;
      if (at + line > length) line = length - at;
      while (line > 0) {
        if (used == sizeof buffer) {
          if (write(out, buffer, used) != static_cast<ssize_t>(used)) return 1;
          used = 0;
        }
        const std::size_t taken = line < sizeof buffer - used ? line : sizeof buffer - used;
        std::memcpy(buffer + used, bytes + at, taken);
        used += taken;
        at += taken;
        line -= taken;
      }
    }
    munmap(mapped, length);
  }
  return write(out, buffer, used) == static_cast<ssize_t>(used) ? 0 : 1;
}
