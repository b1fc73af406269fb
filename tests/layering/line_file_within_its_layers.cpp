// SPDX-License-Identifier: MIT
// A line file that includes its own layer and the host layer: the build
// takes it (the control for the one that reaches up).
#include "lines/line_pass.h"
#include "platform/host_file.h"
