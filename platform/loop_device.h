// SPDX-License-Identifier: MIT
// Loop devices: a block device whose data is that of a file (losetup). The
// tools count a loop device and the file behind it as one file.
#pragma once

#include <cstdint>

namespace platform {

struct BackingFile {
  bool known = false;  // false for a loop device with no file bound to it
  std::uint64_t device = 0;  // the file system that holds the file
  std::uint64_t inode = 0;
};

// True for the device number of a loop device.
bool isLoopDevice(std::uint64_t device);

// The file behind the loop device open on the descriptor.
BackingFile loopBackingFile(int descriptor);

}  // namespace platform
