// The program compiler, the top of the grammar: the head of the output, the
// top-level declarations, each function's body, the main program and the
// tail. The caller has reset every state and opened both files.
#pragma once

// program -> { "define" ... | "struct" ... | TYPE declaration } main-program
void compile_program();
