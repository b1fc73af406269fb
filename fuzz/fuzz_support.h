// SPDX-License-Identifier: MIT
// What the fuzz targets share: a scratch folder on the RAM disk, an input
// handed over as a file or through a pipe, runs of this target's tool in
// the real frame with the block scan and with the line step alone, and the
// model of how a text splits into lines in each form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lines/line_file_settings.h"

namespace fuzz {

// The form of a text and the options that read it: code page 866 with DOS
// line ends (no option), UTF-8 characters with DOS line ends (--utf8), or
// UTF-8 with LF (--unix).
enum class TextForm { dos, utf8, unix };

// How a run is made, from the first two bytes of the fuzzer's input. The
// first: a file or a pipe, and small buffers, so that small inputs reach
// the edges of reads, blocks and rooms (reads of 1 to 61 bytes, or 16 times
// that). The second: the text's form, and whether a UTF-8 byte-order mark
// is put ahead of the text, so that the mark comes often in every form.
struct RunOptions {
  TextForm form;
  bool byteOrderMark;
  bool shortOption;  // the form's option spelt short (-8, -u)
  bool asPipe;
  lines::LineFileSettings settings;

  // Widths count UTF-8 characters, and a mark that begins the text is no
  // part of its first line.
  bool utf8Characters() const { return form != TextForm::dos; }
};

// The fuzzer's input taken apart: the run's options, then the bytes the
// target takes its tool's parameters from, then the text (after the mark
// when the options put one ahead).
struct RunInput {
  RunOptions options;
  const std::uint8_t* parameters;
  std::string text;
};
// Nothing when the input is too short for the options and parameterBytes.
std::optional<RunInput> runInput(const std::uint8_t* data, std::size_t size, std::size_t parameterBytes);

// The lines of a text as the tools read them. DOS line ends (DOS and
// --utf8): a line ends at CR, an LF right after it belongs to the line end,
// Ctrl-Z ends the data. Unix: a line ends at LF, a CR right before it
// belongs to the line end. In the UTF-8 forms a byte-order mark that
// begins the text is no part of the first line.
std::vector<std::string> modelLines(const std::string& text, TextForm form);
// The output of the lines a rule made of the text's: in the UTF-8 forms
// the text's byte-order mark first, if it began with one, then the lines,
// each with the form's line end.
std::string modelOutput(const std::string& text, TextForm form, const std::vector<std::string>& lines);

// Runs the program's tool on the text with the settings after the file
// names, once with the block scan and once with every line through the
// line step; each output must be the model's, and each run must end with
// status 0. (tool_run.cpp, linked into the targets that bring a tool
// along.)
void expectToolGives(const RunOptions& options, const std::string& text, const std::vector<std::string>& settings,
                     const std::vector<std::string>& model);

// The input's name: a disk file holding the bytes, or (asPipe) the read
// end of a pipe that holds them.
std::string provideInput(const std::uint8_t* data, std::size_t size, bool asPipe);
void releaseInput();
std::string outputName();
std::string readOutput();

// Stops the fuzzer with a report when two texts differ.
void expectEqual(const std::string& got, const std::string& expected);

}  // namespace fuzz
