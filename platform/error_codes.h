// SPDX-License-Identifier: MIT
// The failure codes of this host's file services, numbered as the tools
// report them (the exit status and the stop message carry the code).
#pragma once

#include <cstdint>

namespace platform {

enum class FileOperation { open, create, read, write, close };

namespace code {
inline constexpr std::uint16_t fileNotFound = 2;
inline constexpr std::uint16_t pathNotFound = 3;
inline constexpr std::uint16_t tooManyOpenFiles = 4;
inline constexpr std::uint16_t accessDenied = 5;
inline constexpr std::uint16_t invalidHandle = 6;
inline constexpr std::uint16_t outOfMemory = 8;
inline constexpr std::uint16_t generalFailure = 31;  // any failure not named below
inline constexpr std::uint16_t diskFull = 101;
inline constexpr std::uint16_t writeProtected = 150;
inline constexpr std::uint16_t notReady = 152;
inline constexpr std::uint16_t writeFault = 160;
inline constexpr std::uint16_t readFault = 161;
inline constexpr std::uint16_t keyboardEnded = 162;
}  // namespace code

// Maps an errno value of a failed operation to its code. The name is the
// file name of an open or create; for ENOENT it tells a missing file (2)
// from a missing folder (3).
std::uint16_t codeFromErrno(int error, FileOperation operation, const char* name = nullptr);

}  // namespace platform
