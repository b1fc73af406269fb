// SPDX-License-Identifier: MIT
#include "platform/loop_device.h"

#include <cstdint>
#include <linux/loop.h>
#include <linux/major.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>

namespace platform {

bool isLoopDevice(std::uint64_t device) { return major(device) == LOOP_MAJOR; }

BackingFile loopBackingFile(int descriptor) {
  struct loop_info64 info {};
  if (ioctl(descriptor, LOOP_GET_STATUS64, &info) != 0) return {};
  // The kernel gives the file system's device number in its own form: the
  // low 8 bits of the minor, 12 bits of major, then the rest of the minor.
  const std::uint64_t encoded = info.lo_device;
  const auto majorNumber = static_cast<unsigned>((encoded >> 8) & 0xFFF);
  const auto minorNumber = static_cast<unsigned>((encoded & 0xFF) | ((encoded >> 12) & 0xFFF00));
  return {true, makedev(majorNumber, minorNumber), std::uint64_t{info.lo_inode}};
}

}  // namespace platform
