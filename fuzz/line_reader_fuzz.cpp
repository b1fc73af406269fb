// SPDX-License-Identifier: MIT
// Arbitrary bytes through the line pass, from a disk file or a pipe, with
// small reads and a small output buffer, with the block scan and with the
// line step alone. The edit looks at every line and leaves each as it is,
// but writes it in one of the ways an edit may, picked at every piece: as
// it stands, its first bytes written by the edit and the rest as it
// stands, all of it written by the edit, or (a piece that is not the last)
// written but for up to longestHeldPiece bytes that it leaves to come
// again at the front of the next piece. The lines it is handed, put
// together from their pieces, must be those of the model, each counted
// ahead of it, and the output must be the model's lines.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "fuzz_support.h"
#include "lines/line_edit.h"
#include "lines/line_pass.h"
#include "lines/text_reader.h"
#include "lines/text_writer.h"

namespace {

std::string textOf(lines::PaddedBytes bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

lines::ByteView viewOf(const std::string& text) {
  return {reinterpret_cast<const lines::Byte*>(text.data()), text.size()};
}

[[noreturn]] void fail(const char* what, std::size_t line) {
  std::fprintf(stderr, "line %zu: %s\n", line, what);
  std::abort();
}

// The edit's picks, from a seed of the input: a small xorshift.
class Picks {
 public:
  explicit Picks(std::uint8_t seed) : state_(0x9E3779B9u ^ (seed * 0x01000193u)) {}
  // A number below bound.
  std::size_t below(std::size_t bound) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ % bound;
  }

 private:
  std::uint32_t state_;
};

class RecordingEdit {
 public:
  explicit RecordingEdit(std::uint8_t seed) : picks_(seed) {}

  lines::LineLooks looks() const { return {.every = true}; }
  bool wantsNextLine() const { return false; }

  lines::Outcome<void> linesRead(std::uint64_t count) {
    told_ += count;
    return {};
  }

  lines::Outcome<void> atEnd(lines::LineOutput&, bool afterEdited) {
    if (inLine_) fail("the input ended within a line", lines_.size());
    ++ends_;
    endAfterEdited_ = afterEdited;
    return {};
  }

  lines::Outcome<lines::Edited> edit(const lines::LinePiece& piece, lines::LineOutput& output) {
    const std::string bytes = textOf(piece.bytes);
    const std::size_t index = lines_.size();
    if (piece.first != !inLine_) fail(piece.first ? "a line began within a line" : "a piece came before a line", index);
    // Every line goes through this edit: each after the first follows one
    // that went through it too.
    if (piece.afterEdited != (index > 0)) fail("the piece says wrongly whether the line before was edited", index);
    if (piece.first && told_ <= index) fail("a line was handed over before it was counted", index);
    if (!piece.last && piece.bytes.empty()) fail("a piece that is not the last is empty", index);
    if (bytes.size() < held_.size() || bytes.compare(0, held_.size(), held_) != 0)
      fail("the bytes held back did not come again at the front of the piece", index);
    inLine_ = true;
    held_.clear();

    lines::Edited done;
    switch (picks_.below(piece.last ? 3 : 4)) {
      case 0:
        done = lines::asItStands;
        line_ += bytes;
        break;
      case 1: {
        const std::size_t written = picks_.below(bytes.size() + 1);
        TRY(output.write(viewOf(bytes.substr(0, written))));
        done = lines::standingFrom(written);
        line_ += bytes;
        break;
      }
      case 2:
        if (piece.last) TRY(output.writeLine(viewOf(bytes)));
        else TRY(output.writeFromInput(piece.bytes));
        done = bytes.size();
        line_ += bytes;
        break;
      default: {
        // Nothing, one byte, the most allowed, or some of them.
        const std::size_t kinds[] = {0, 1, lines::longestHeldPiece, picks_.below(lines::longestHeldPiece + 1)};
        const std::size_t held = std::min(kinds[picks_.below(4)], bytes.size());
        const std::size_t taken = bytes.size() - held;
        TRY(output.writeFromInput(piece.bytes.first(taken)));
        done = taken;
        line_ += bytes.substr(0, taken);
        held_ = bytes.substr(taken);
        break;
      }
    }
    if (piece.last) {
      lines_.push_back(line_);
      line_.clear();
      inLine_ = false;
    }
    return done;
  }

  const std::vector<std::string>& lines() const { return lines_; }
  std::uint64_t told() const { return told_; }
  int ends() const { return ends_; }
  bool endAfterEdited() const { return endAfterEdited_; }

 private:
  Picks picks_;
  std::vector<std::string> lines_;
  std::string line_;  // the line's bytes taken so far
  std::string held_;  // the bytes left to come again
  bool inLine_ = false;
  std::uint64_t told_ = 0;
  int ends_ = 0;
  bool endAfterEdited_ = false;
};

template <class T>
T valueOf(const lines::Outcome<T>& outcome, const char* what) {
  if (!outcome.ok()) {
    std::fprintf(stderr, "%s stopped the run with code %d\n", what, static_cast<int>(outcome.failure().code));
    std::abort();
  }
  if constexpr (!std::is_void_v<T>) return outcome.value();
}

}  // namespace

// The input (fuzz::runInput): how the run is made, the seed of the
// edit's picks, then the text. In the UTF-8 forms the pass takes a
// byte-order mark that begins the text apart from its first line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<fuzz::RunInput> input = fuzz::runInput(data, size, 1);
  if (!input) return 0;
  const auto& [options, parameters, text] = *input;
  const std::uint8_t seed = parameters[0];
  const std::vector<std::string> expected = fuzz::modelLines(text, options.form);
  const lines::LineGrammar& grammar = options.form == fuzz::TextForm::unix ? lines::unixLines : lines::dosLines;

  for (const bool scanBlocks : {true, false}) {
    const std::string name =
        fuzz::provideInput(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), options.asPipe);
    lines::TextReader reader(options.settings, grammar);
    lines::TextWriter writer(options.settings, grammar);
    if (!valueOf(reader.open(name.c_str()), "the open of the input").ok()) std::abort();
    valueOf(writer.open(fuzz::outputName().c_str()), "the open of the output");
    valueOf(writer.truncate(), "the truncate of the output");
    RecordingEdit edit(seed);
    valueOf(lines::LinePass(reader, writer, scanBlocks, options.utf8Characters()).run(edit), "the line pass");
    if (!valueOf(reader.atEnd(), "the end check")) fail("the pass ended before the input", edit.lines().size());
    valueOf(reader.close(), "the close of the input");
    valueOf(writer.close(), "the close of the output");
    fuzz::releaseInput();

    const std::vector<std::string>& got = edit.lines();
    for (std::size_t i = 0; i < std::min(got.size(), expected.size()); ++i) {
      if (got[i] != expected[i]) std::fprintf(stderr, "line %zu differs from the model's\n", i);
      fuzz::expectEqual(got[i], expected[i]);
    }
    if (got.size() != expected.size()) fail("the count of lines differs from the model's", got.size());
    if (edit.told() != expected.size()) fail("the count of lines read differs from the model's", edit.told());
    if (edit.ends() != 1 || edit.endAfterEdited() != !expected.empty())
      fail("the end of the input was told wrongly", expected.size());
    fuzz::expectEqual(fuzz::readOutput(), fuzz::modelOutput(text, options.form, expected));
  }
  return 0;
}
