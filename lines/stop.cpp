// SPDX-License-Identifier: MIT
#include "lines/stop.h"

#include <cstring>

namespace lines {

ErrorPlace ErrorPlace::of(CheckSite site) {
  // The segment is a hash of the source file's own name (not its folder, so
  // that every build gives the same value); the offset is the line.
  const char* name = site.file;
  if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
  std::uint32_t hash = 2166136261u;
  for (const char* c = name; *c != '\0'; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
  return {static_cast<std::uint16_t>(hash ^ (hash >> 16)), static_cast<std::uint16_t>(site.line)};
}

}  // namespace lines
