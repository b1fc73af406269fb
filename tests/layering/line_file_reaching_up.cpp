// SPDX-License-Identifier: MIT
// A line file that reaches up for the console: the build must refuse it.
#include "frame/console.h"
#include "lines/line_pass.h"
