// The exit statuses that veldrin-build and veldrin-run give of their own.
// Everything else they end with is the status of a step they ran: the
// compiler's 1 or 2, or (veldrin-run) dosrun's, which is the program's own
// exit status unless the run could not start, stopped or met a limit.
#pragma once

#include "common/command_conventions.h"

// A line of the assembly text was refused by the adapter or by nasm.
constexpr int STATUS_ASSEMBLY_REFUSED = 4;

// A file the tool itself reads or writes could not be: the source named
// ambiguously, the .COM not created, the source not copied. The message
// names the file and the reason.
constexpr int STATUS_FILE_FAILURE = 5;

// The tool could not go on otherwise: a usage error, a missing tool, no work
// directory. Out of the compiler's range; the same 125 as dosrun's for a
// program it could not start.
constexpr int STATUS_TOOL_FAILURE = STATUS_USAGE;
