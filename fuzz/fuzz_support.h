// SPDX-License-Identifier: MIT
// What the fuzz targets share: a scratch folder on the RAM disk, an input
// handed over as a file or through a pipe, runs of this target's tool in
// the real frame with the block scan and with the line step alone, and the
// model of how a text splits into lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lines/line_file_settings.h"

namespace fuzz {

// How a run is made, from the first byte of the fuzzer's input: Unix or
// DOS text, a file or a pipe, and small buffers, so that small inputs reach
// the edges of reads, blocks and rooms (reads of 1 to 61 bytes, or 16 times
// that).
struct RunOptions {
  bool unixText;
  bool asPipe;
  lines::LineFileSettings settings;
};
RunOptions runOptions(std::uint8_t choice);

// The lines of a text as the tools read them. DOS: a line ends at CR, an LF
// right after it belongs to the line end, Ctrl-Z ends the data. Unix: a line
// ends at LF, a CR right before it belongs to the line end.
std::vector<std::string> modelLines(const std::uint8_t* data, std::size_t size, bool unixText);
std::string joinLines(const std::vector<std::string>& lines, bool unixText);

// Runs the program's tool on the text with the settings after the file
// names, once with the block scan and once with every line through the
// line step; each output must be the model's, and each run must end with
// status 0. (tool_run.cpp, linked into the targets that bring a tool
// along.)
void expectToolGives(const RunOptions& options, const std::uint8_t* text, std::size_t size,
                     const std::vector<std::string>& settings, const std::vector<std::string>& model);

// The input's name: a disk file holding the bytes, or (asPipe) the read
// end of a pipe that holds them.
std::string provideInput(const std::uint8_t* data, std::size_t size, bool asPipe);
void releaseInput();
std::string outputName();
std::string readOutput();

// Stops the fuzzer with a report when two texts differ.
void expectEqual(const std::string& got, const std::string& expected);

}  // namespace fuzz
