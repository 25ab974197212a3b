// The tests of one capture file, read from its JSON text as it streams past
// (the files run to megabytes; no document is built): an array of test
// objects, each with "name" and the "initial" and "final" states, a state
// holding "regs" (register names with their values) and "ram" ([address,
// value] pairs, further items ignored). Other members are skipped. Text
// that is not JSON, or not of this shape, throws std::runtime_error saying
// what was expected where.
#pragma once

#include <string_view>
#include <vector>

#include "capture.h"

namespace cpu8086_check {

std::vector<CaptureTest> parse_captures(std::string_view text);

}  // namespace cpu8086_check
