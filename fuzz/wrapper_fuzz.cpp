// SPDX-License-Identifier: MIT
// zeltu5 through the real frame: lines longer than n characters broken at
// the last space among their first n characters (or, failing one, at the
// first space after them), the break space dropped; an empty line ahead of
// each line when the option is on. Characters are bytes in DOS texts, and
// UTF-8 characters with --utf8 and --unix, where a byte of no valid
// sequence counts as one; a byte-order mark that begins such a text counts
// as none.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

// The length of the valid UTF-8 sequence at text[at], or 1.
std::size_t sequenceAt(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const unsigned lead = byte(at);
  const auto follows = [&](std::size_t i, unsigned low, unsigned high) { return byte(i) >= low && byte(i) <= high; };
  if (lead >= 0xC2 && lead <= 0xDF && follows(at + 1, 0x80, 0xBF)) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    if (follows(at + 1, low, high) && follows(at + 2, 0x80, 0xBF)) return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    if (follows(at + 1, low, high) && follows(at + 2, 0x80, 0xBF) && follows(at + 3, 0x80, 0xBF)) return 4;
  }
  return 1;
}

// The byte count of the first n characters of text (all of it if fewer).
std::size_t firstCharacters(const std::string& text, std::size_t n, bool utf8) {
  if (!utf8) return std::min(n, text.size());
  std::size_t at = 0;
  while (n-- > 0 && at < text.size()) at += sequenceAt(text, at);
  return at;
}

void breakLine(std::string rest, std::size_t n, bool utf8, std::vector<std::string>& out) {
  for (;;) {
    const std::size_t first = firstCharacters(rest, n, utf8);
    if (first == rest.size()) break;
    std::size_t at = first > 0 ? rest.rfind(' ', first - 1) : std::string::npos;
    if (at == std::string::npos) at = rest.find(' ', first);
    if (at == std::string::npos) break;
    out.push_back(rest.substr(0, at));
    rest = rest.substr(at + 1);
  }
  out.push_back(rest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<fuzz::RunInput> input = fuzz::runInput(data, size, 1);
  if (!input) return 0;
  const auto& [options, parameters, text] = *input;
  const std::size_t n = parameters[0];
  const bool emptyLines = (data[0] & 0x40) != 0;
  std::vector<std::string> model;
  for (const std::string& line : fuzz::modelLines(text, options.form)) {
    if (emptyLines) model.emplace_back();
    breakLine(line, n, options.utf8Characters(), model);
  }
  fuzz::expectToolGives(options, text, {std::to_string(n), emptyLines ? "/y" : "/n"}, model);
  return 0;
}
