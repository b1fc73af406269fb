// SPDX-License-Identifier: MIT
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fuzz {
namespace {

const std::filesystem::path& folder() {
  static const std::filesystem::path made = [] {
    // Inside the run's own folder when fuzz/run.sh gives one: libFuzzer may
    // end a job without running the atexit handlers, and the script then
    // removes what is left.
    const char* parent = std::getenv("ZELTU_FUZZ_DIR");
    // mkdtemp overwrites the six X in place, so the pattern must be a writable string and holds
    // the real name afterwards.
    std::string pattern = std::string(parent != nullptr ? parent : "/dev/shm") + "/zeltu-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] { std::filesystem::remove_all(folder()); });
    return std::filesystem::path(pattern);
  }();
  return made;
}

// The read end of the pipe that provideInput filled, kept open until releaseInput; -1 when there
// is none.
int pipeEnd = -1;

const std::string byteOrderMark = "\xEF\xBB\xBF";

RunOptions runOptions(std::uint8_t choice, std::uint8_t form) {
  constexpr TextForm forms[] = {TextForm::dos, TextForm::utf8, TextForm::unix};
  return {forms[(form & 0x3F) % 3], (form & 0x80) != 0, (form & 0x40) != 0, (choice & 0x80) != 0,
          // Tiny reads reach every edge; larger ones (half of the runs)
          // keep the system calls of a run few.
          {.readChunk = static_cast<std::size_t>((1 + choice % 61) * ((choice & 0x10) != 0 ? 16 : 1)),
           .writeBuffer = static_cast<std::size_t>(128 * (1 + choice % 5))}};
}

}  // namespace

std::string outputName() { return (folder() / "out.txt").string(); }

std::string readOutput() {
  std::ifstream in(outputName(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<RunInput> runInput(const std::uint8_t* data, std::size_t size, std::size_t parameterBytes) {
  constexpr std::size_t optionBytes = 2;
  const std::size_t header = optionBytes + parameterBytes;
  if (size < header) return std::nullopt;
  const RunOptions options = runOptions(data[0], data[1]);
  return RunInput{options, data + optionBytes,
                  (options.byteOrderMark ? byteOrderMark : "") +
                      std::string(reinterpret_cast<const char*>(data + header), size - header)};
}

std::string provideInput(const std::uint8_t* data, std::size_t size, bool asPipe) {
  // Nothing reads while the bytes are written, so a longer input could block here for good; it
  // goes to the file instead.
  if (asPipe && size <= 60000) {  // all of it fits into the pipe at once
    int ends[2];
    if (pipe(ends) != 0) std::abort();
    for (std::size_t done = 0; done < size;) {
      const ssize_t put = write(ends[1], data + done, size - done);
      if (put <= 0) std::abort();
      done += static_cast<std::size_t>(put);
    }
    // With no writer left, the reader meets the end of the input after the last byte.
    close(ends[1]);
    pipeEnd = ends[0];
    return "/proc/self/fd/" + std::to_string(pipeEnd);
  }
  const std::string name = (folder() / "in.txt").string();
  std::ofstream(name, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                               static_cast<std::streamsize>(size));
  return name;
}

void releaseInput() {
  if (pipeEnd >= 0) close(pipeEnd);
  pipeEnd = -1;
}

std::vector<std::string> modelLines(const std::string& whole, TextForm form) {
  const bool unixLines = form == TextForm::unix;
  std::string text = form != TextForm::dos && whole.starts_with(byteOrderMark) ? whole.substr(byteOrderMark.size()) : whole;
  if (!unixLines) text = text.substr(0, text.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find(unixLines ? '\n' : '\r', at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    if (unixLines) {
      lines.push_back(text.substr(at, end - at - (end > at && text[end - 1] == '\r' ? 1 : 0)));
      at = end + 1;
    } else {
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
      if (at < text.size() && text[at] == '\n') ++at;
    }
  }
  return lines;
}

std::string modelOutput(const std::string& text, TextForm form, const std::vector<std::string>& lines) {
  std::string joined = form != TextForm::dos && text.starts_with(byteOrderMark) ? byteOrderMark : "";
  for (const std::string& line : lines) joined += line + (form == TextForm::unix ? "\n" : "\r\n");
  return joined;
}

void expectEqual(const std::string& got, const std::string& expected) {
  if (got == expected) return;
  // When one text is a prefix of the other, at stops at the shorter length.
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  std::fprintf(stderr, "output differs from the model at byte %zu: %zu bytes against %zu\n", at, got.size(),
               expected.size());
  std::abort();
}

}  // namespace fuzz
