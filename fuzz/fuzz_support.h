// What the fuzz targets share: a scratch folder on the RAM disk, an input
// handed over as a file or through a pipe, a run of this target's tool in
// the real frame, and the model of how a text splits into lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/buffer_sizes.h"

namespace fuzz {

// The input file's name: a disk file holding the bytes, or (asPipe) the
// read end of a pipe that holds them.
std::string provideInput(const std::uint8_t* data, std::size_t size, bool asPipe);
void releaseInput();
std::string outputName();
std::string readOutput();

// Small chunks, windows and buffers, so that small inputs reach their edges.
frame::BufferSizes smallSizes(std::uint8_t choice);

// Runs the program's tool on the provided input; gives the exit status.
int runTool(const std::string& input, const std::vector<std::string>& settings, frame::BufferSizes sizes);

// The lines of a text as the tools read them: a line ends at CR, an LF
// right after it belongs to the line end, Ctrl-Z ends the data.
std::vector<std::string> modelLines(const std::uint8_t* data, std::size_t size);
std::string joinWithCrLf(const std::vector<std::string>& lines);

// Stops the fuzzer with a report when the tool and its model disagree.
void expectEqual(const std::string& tool, const std::string& model);

}  // namespace fuzz
