// The program compiler, the top of the grammar: the head of the output, the
// top-level declarations, each function's body, the main program and the
// tail. The caller has made a new Compilation and opened both files.
//
// Where every compile_* (here and in decl/) leaves the token. There is one,
// the compilation's current token (current_token(), `token` in the
// contracts and in the functions that look at it). Each compile_* is
// entered with the first token of its construct in `token` (a keyword, a
// name, the first token of an expression), and returns with `token` holding
//  - for an expression and every part of one (primary, literal, designator
//    and its selectors, call): the first token after it, since only that
//    token shows where the expression ends;
//  - for a statement, a declaration or an index in brackets: its own last
//    token (";", "end", "]"), since its code is written before the next
//    token is read;
//  - for a list of statements and a condition: the token that ends them
//    (the ender or the follower the caller names).
// Read order is part of the output's behaviour: the progress display and an
// error's place depend on it, so no function reads a token earlier than its
// code needs.
#pragma once

// program -> { "define" ... | "struct" ... | TYPE declaration } main-program
void compile_program();
