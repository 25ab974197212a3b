// What every run of the compiler must look like from outside, whatever its
// source: the console text and the lines of the output file. Each check gives
// an empty string when the run is well-formed, or a description of the first
// thing that is wrong.
#pragma once

#include <string>
#include <string_view>

// The console of a run with argument "SOURCE": "\rSOURCE.VLD(n)" for n = 2, 3,
// ... (16-bit, wrapping), then "\n" alone (status 0) or "\n" and one of the
// compiler's messages (status 2): a message of the table, CP866-encoded, or a
// function name followed by the text of FUNCTION_UNDEFINED. (The internal-error
// message counts as one: operators the code generator has no template for,
// such as "=" between two conditions, end in it by design.)
std::string check_console(std::string_view console, int status);

// A complete output: every line has the eight-character prefix (eight blanks
// or "@NNNNN: ") and ends in CR LF, the first line is "code    segment" and the
// last "end     @00001", no label is defined twice, and no jump or call is
// left at the placeholder. With `own_lines_only` (a source without "asm"
// lines) every label that a jump or call names is also defined.
std::string check_output(std::string_view output, bool own_lines_only);
