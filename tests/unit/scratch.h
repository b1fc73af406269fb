// SPDX-License-Identifier: MIT
// A scratch folder for the tests that need real files; removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/bytes.h"

// Gives a test its own folder under the system's temporary directory, with helpers that write and
// read whole files in binary, so that CR, LF and Ctrl-Z bytes arrive unchanged. The two free
// functions convert between strings and byte views; a view from bytesOf borrows the string's
// bytes, so the string must outlive it, while textOf makes a copy.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zeltu-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    // With an error code a failed removal is not thrown; an exception leaving a destructor would
    // end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  std::string path(const std::string& name) const { return (path_ / name).string(); }

  std::string write(const std::string& name, const std::string& content) const {
    std::ofstream(path(name), std::ios::binary) << content;
    return path(name);
  }

  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path path_;
};

inline platform::ByteView bytesOf(const std::string& text) {
  return {reinterpret_cast<const platform::Byte*>(text.data()), text.size()};
}

inline std::string textOf(platform::ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
