// SPDX-License-Identifier: MIT
#include "frame/io_status.h"

#include <cstdio>
#include <cstring>

namespace frame {

namespace detail {
StatusCode ioStatus = 0;
}

StatusCode ioResult() {
  const StatusCode code = detail::ioStatus;
  detail::ioStatus = 0;
  return code;
}

ErrorPlace ErrorPlace::of(CheckSite site) {
  // The segment is a hash of the source file's own name (not its folder, so
  // that every build gives the same value); the offset is the line.
  const char* name = site.file;
  if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
  std::uint32_t hash = 2166136261u;
  for (const char* c = name; *c != '\0'; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
  return {static_cast<std::uint16_t>(hash ^ (hash >> 16)), static_cast<std::uint16_t>(site.line)};
}

RunEnd stopEnd(StatusCode code, CheckSite site) { return {code, true, code, ErrorPlace::of(site)}; }

void errorStop(StatusCode code, CheckSite site) { throw stopEnd(code, site); }

void terminate(int status) { throw RunEnd{status, false, 0, {}}; }

StopMessage stopMessage(StatusCode code, ErrorPlace place) {
  StopMessage message{};
  const int length = std::snprintf(message.text, sizeof message.text, "Runtime error %03u at %04X:%04X.\r\n",
                                   code & 0xFFu, place.segment, place.offset);
  message.length = static_cast<std::size_t>(length);
  return message;
}

}  // namespace frame
