// The line of an "asm" statement: written as the source gives it, as one
// unlabelled line, copied piece by piece as it is read, so that a line of any
// length takes no memory of its own.
#pragma once

// The rest of the source line, after the "asm" token.
void copy_asm_line();
