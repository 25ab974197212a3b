// The expression compiler: recursive descent with precedence levels and no
// tree. Primaries are described by an Operand; code is written when an
// operator, index, call, dereference or conversion needs a value.
#pragma once

#include <cstdint>

#include "codegen/operand.h"
#include "front/reader.h"

// Where an expression stands. Its precedence is a second, separate matter:
// see compile_operand in expressions.cpp.
enum class ExpressionContext : uint8_t {
  VALUE,      // a value: every form, every operator
  TARGET,     // the target of inc and dec: a primary without parentheses or "!", no operator
  STATEMENT,  // the start of a statement: as TARGET, and a designator followed by ";" must be a call
};

// On entry `token` holds the first token of the expression; on return `op`
// describes the value and `token` holds the first token after it.
void compile_expression(Operand& op);
// As compile_expression, in a context other than VALUE.
void compile_expression_in(ExpressionContext context, Operand& op);

