// The compiler's console texts: one identifier per text, stored once in
// messages.cpp as readable UTF-8 beside an English gloss. They reach the
// console code page through encode_cp866 (cp866.h) on output.
#pragma once

enum class Msg {
  CANNOT_OPEN,
  CANNOT_CREATE,
  WRITE_ERROR,
  READ_ERROR,
  END_OF_FILE,
  NAME_TOO_LONG,
  UNDEFINED_NAME,
  BAD_CONSTANT,
  CONSTANT_TOO_LARGE,
  NO_IDENTIFIER,
  DUPLICATE,
  OUT_OF_MEMORY,
  NOT_DEFINED,
  TYPE_MISMATCH,
  EMPTY_ARRAY,
  NO_BRACKET,
  STRUCT_TOO_LARGE,
  SEGMENT_OVERFLOW,
  NO_DOUBLE_QUOTE,
  STRING_TOO_LONG,
  NO_QUOTE,
  EMPTY_SECTION,
  NO_COMMA,
  NO_SEMICOLON,
  FUNCTION_NOT_ALLOWED,
  FORWARD_MISMATCH,
  NOT_IMPLEMENTED,
  INTERNAL_ERROR,
  VOID_NOT_ALLOWED,
  ASSIGNMENT_NOT_ALLOWED,
  PAREN_NOT_ALLOWED,
  TWO_OPERATORS,
  REFERENCE_NOT_ALLOWED,
  REFERENCE_REQUIRED,
  NO_NULL,
  UNDEFINED_OPERATION,
  REFERENCE_LEVEL_MISMATCH,
  NO_THEN,
  NO_COLON,
  NO_CASE,
  NO_DO,
  CONDITION_REQUIRED,
  LOOP_EXIT_OUTSIDE,
  ARRAY_INIT,
  NO_EQUALS,
  NO_ADDRESS,
  NO_FIELD,
  FUNCTION_UNDEFINED,
  TOO_MANY_LABELS,
  EXPRESSION_TOO_DEEP,
  STATEMENTS_TOO_DEEP,
  BANNER,
  BANNER_SECOND,
  USAGE,
  COUNT_
};

struct MessageEntry {
  Msg id;
  const char* name;     // the identifier, for documentation and tests
  const char* text;     // UTF-8, exactly as printed (after encoding)
  const char* english;  // a gloss for readers of the documentation
};

const MessageEntry& message_entry(Msg id);
const char* message_text(Msg id);

// All entries in identifier order, for documentation and tests.
const MessageEntry* message_table_begin();
const MessageEntry* message_table_end();
