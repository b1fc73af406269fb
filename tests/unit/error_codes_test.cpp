// SPDX-License-Identifier: MIT
#include "platform/error_codes.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "scratch.h"

namespace {

using platform::FileOperation;

int codeOf(int error, FileOperation operation, const char* name) {
  return static_cast<int>(platform::codeFromErrno(error, operation, name));
}

TEST(ErrorCodes, EachErrnoHasItsCode) {
  const struct {
    int error;
    FileOperation operation;
    int code;
  } cases[] = {
      {ENOENT, FileOperation::open, 2},      {ENOTDIR, FileOperation::open, 3},
      {ENAMETOOLONG, FileOperation::create, 3}, {EMFILE, FileOperation::open, 4},
      {ENFILE, FileOperation::open, 4},      {EACCES, FileOperation::open, 5},
      {EPERM, FileOperation::create, 5},     {EISDIR, FileOperation::create, 5},
      {EBADF, FileOperation::read, 6},       {ENOSPC, FileOperation::write, 101},
      {EDQUOT, FileOperation::write, 101},   {EFBIG, FileOperation::write, 101},
      {EROFS, FileOperation::create, 150},   {ENXIO, FileOperation::open, 152},
      {ENODEV, FileOperation::open, 152},    {ENOMEDIUM, FileOperation::read, 152},
      {EIO, FileOperation::read, 161},       {EIO, FileOperation::write, 160},
      {EIO, FileOperation::close, 160},      {EPIPE, FileOperation::write, 31},
      {EINVAL, FileOperation::read, 31},    {ENOMEM, FileOperation::read, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(static_cast<int>(platform::codeFromErrno(c.error, c.operation)), c.code);
  }
}

TEST(ErrorCodes, AMissingFolderIsNotAMissingFile) {
  ScratchFolder scratch;
  scratch.write("file.txt", "x");
  EXPECT_EQ(codeOf(ENOENT, FileOperation::open, scratch.path("gone.txt").c_str()), 2);
  EXPECT_EQ(codeOf(ENOENT, FileOperation::open, "gone.txt"), 2);
  EXPECT_EQ(codeOf(ENOENT, FileOperation::open, scratch.path("gone/x.txt").c_str()), 3);
  EXPECT_EQ(codeOf(ENOENT, FileOperation::create, scratch.path("file.txt/x").c_str()), 3);
}

}  // namespace
