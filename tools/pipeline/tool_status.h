// The exit statuses that veldrin-build and veldrin-run give of their own.
// Everything else they end with is the status of a step they ran: the
// compiler's 1 or 2, or (veldrin-run) the program's own exit status.
#pragma once

// A line of the assembly text was refused by the adapter or by nasm.
constexpr int STATUS_ASSEMBLY_REFUSED = 4;

// The tool itself could not go on: a usage error, a missing tool, a file it
// could not write. Out of the compiler's range and dosrun's own 125.
constexpr int STATUS_TOOL_FAILURE = 125;
