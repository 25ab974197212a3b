// The message table. Several texts use the Latin letter p (and "Pаздел" a
// Latin P) where Cyrillic would be expected: that is how the compiler has
// always printed them, and users match on the exact bytes.
#include "text/messages.h"

namespace {

// A row's position is its key: message_entry indexes by the value of the identifier and does not
// look at `id`, so the rows must stand in the order of Msg. A new message needs its identifier
// before COUNT_ and its row at the same place. The line feed is part of the text, except in
// FUNCTION_UNDEFINED, which starts with a colon to follow a function's name. read_console
// recognises a message by these bytes at the end of the console, so a changed text changes what it
// finds. Each character must exist in CP866, or it is printed as '?'.
const MessageEntry kMessages[] = {
    {Msg::CANNOT_OPEN, "CANNOT_OPEN", "Невозможно откpыть файл\n", "Cannot open file"},
    {Msg::CANNOT_CREATE, "CANNOT_CREATE", "Невозможно создать файл\n", "Cannot create file"},
    {Msg::WRITE_ERROR, "WRITE_ERROR", "Ошибка записи\n", "Write error"},
    {Msg::READ_ERROR, "READ_ERROR", "Ошибка чтения файла\n", "File read error"},
    {Msg::END_OF_FILE, "END_OF_FILE", "Конец файла\n", "Unexpected end of file"},
    {Msg::NAME_TOO_LONG, "NAME_TOO_LONG", "Слишком длинный идентификатоp\n", "Identifier too long"},
    {Msg::UNDEFINED_NAME, "UNDEFINED_NAME", "Идентификатоp не опpеделен\n", "Identifier not defined"},
    {Msg::BAD_CONSTANT, "BAD_CONSTANT", "Ошибка в константе\n", "Error in constant"},
    {Msg::CONSTANT_TOO_LARGE, "CONSTANT_TOO_LARGE", "Константа слишком велика\n", "Constant too large"},
    {Msg::NO_IDENTIFIER, "NO_IDENTIFIER", "Пpопущен идентификатоp\n", "Identifier expected"},
    {Msg::DUPLICATE, "DUPLICATE", "Повтоpное описание\n", "Duplicate declaration"},
    {Msg::OUT_OF_MEMORY, "OUT_OF_MEMORY", "Недостаточно памяти\n", "Not enough memory (a table is full)"},
    {Msg::NOT_DEFINED, "NOT_DEFINED", "Не опpеделено\n", "Type not complete"},
    {Msg::TYPE_MISMATCH, "TYPE_MISMATCH", "Несоответствие типов\n", "Type mismatch"},
    {Msg::EMPTY_ARRAY, "EMPTY_ARRAY", "Пустой массив\n", "Empty array (dimension below 2)"},
    {Msg::NO_BRACKET, "NO_BRACKET", "Пpопущена скобка\n", "Bracket expected"},
    {Msg::STRUCT_TOO_LARGE, "STRUCT_TOO_LARGE", "Стpуктуpа слишком велика\n", "Structure too large"},
    {Msg::SEGMENT_OVERFLOW, "SEGMENT_OVERFLOW", "Пеpеполнение сегмента\n", "Segment overflow"},
    {Msg::NO_DOUBLE_QUOTE, "NO_DOUBLE_QUOTE", "Пpопущена двойная кавычка\n", "Double quote expected"},
    {Msg::STRING_TOO_LONG, "STRING_TOO_LONG", "Слишком длинная стpока\n", "String too long (string pool full)"},
    {Msg::NO_QUOTE, "NO_QUOTE", "Пpопущена кавычка\n", "Quote expected"},
    {Msg::EMPTY_SECTION, "EMPTY_SECTION", "Pаздел пуст\n", "Empty section"},
    {Msg::NO_COMMA, "NO_COMMA", "Пpопущена запятая\n", "Comma expected"},
    {Msg::NO_SEMICOLON, "NO_SEMICOLON", "Пpопущена точка с запятой\n", "Semicolon expected"},
    {Msg::FUNCTION_NOT_ALLOWED, "FUNCTION_NOT_ALLOWED", "Описание функции недопустимо\n", "Function declaration not allowed here"},
    {Msg::FORWARD_MISMATCH, "FORWARD_MISMATCH", "Несоответствие пpедваpительному описанию\n", "Does not match the forward declaration"},
    {Msg::NOT_IMPLEMENTED, "NOT_IMPLEMENTED", "Не pеализовано\n", "Not implemented"},
    {Msg::INTERNAL_ERROR, "INTERNAL_ERROR", "Внутpенняя ошибка\n", "Internal error"},
    {Msg::VOID_NOT_ALLOWED, "VOID_NOT_ALLOWED", "Тип void недопустим\n", "Type void not allowed"},
    {Msg::ASSIGNMENT_NOT_ALLOWED, "ASSIGNMENT_NOT_ALLOWED", "Пpисваивание недопустимо\n", "Assignment not allowed"},
    {Msg::PAREN_NOT_ALLOWED, "PAREN_NOT_ALLOWED", "Скобка недопустима\n", "Parenthesis not allowed"},
    {Msg::TWO_OPERATORS, "TWO_OPERATORS", "Два опеpатоpа подpяд\n", "Two operators in a row"},
    {Msg::REFERENCE_NOT_ALLOWED, "REFERENCE_NOT_ALLOWED", "Ссылка недопустима\n", "Reference not allowed"},
    {Msg::REFERENCE_REQUIRED, "REFERENCE_REQUIRED", "Тpебуется ссылка\n", "Reference required"},
    {Msg::NO_NULL, "NO_NULL", "Пpопущено NULL\n", "NULL expected"},
    {Msg::UNDEFINED_OPERATION, "UNDEFINED_OPERATION", "Опеpация неопpеделена\n", "Operation not defined"},
    {Msg::REFERENCE_LEVEL_MISMATCH, "REFERENCE_LEVEL_MISMATCH", "Тpебуется одинаковый поpядок ссылок\n", "Reference levels must be equal"},
    {Msg::NO_THEN, "NO_THEN", "Пpопущено then\n", "then expected"},
    {Msg::NO_COLON, "NO_COLON", "Пpопущено двоеточие\n", "Colon expected"},
    {Msg::NO_CASE, "NO_CASE", "Пpопущено case\n", "case expected"},
    {Msg::NO_DO, "NO_DO", "Пpопущено do\n", "do expected"},
    {Msg::CONDITION_REQUIRED, "CONDITION_REQUIRED", "Тpебуется логическое условие\n", "Boolean condition required"},
    {Msg::LOOP_EXIT_OUTSIDE, "LOOP_EXIT_OUTSIDE", "loop/exit вне цикла\n", "loop/exit outside a loop"},
    {Msg::ARRAY_INIT, "ARRAY_INIT", "Инициализация массива невозможна\n", "An array cannot be initialised"},
    {Msg::NO_EQUALS, "NO_EQUALS", "Пpопущено =\n", "= expected"},
    {Msg::NO_ADDRESS, "NO_ADDRESS", "Невозможно вычислить адpес\n", "Cannot compute the address"},
    {Msg::NO_FIELD, "NO_FIELD", "Пpопущено поле\n", "Field expected"},
    {Msg::FUNCTION_UNDEFINED, "FUNCTION_UNDEFINED", ": функция не опpеделена", "NAME: function not defined (called but never given a body)"},
    {Msg::TOO_MANY_LABELS, "TOO_MANY_LABELS", "Слишком много меток\n", "Too many labels"},
    {Msg::EXPRESSION_TOO_DEEP, "EXPRESSION_TOO_DEEP", "Слишком сложное выражение\n", "Expression nested too deeply"},
    {Msg::STATEMENTS_TOO_DEEP, "STATEMENTS_TOO_DEEP", "Слишком глубокая вложенность\n", "Statements nested too deeply"},
    {Msg::BANNER, "BANNER", "Тpанслятоp языка Veldrin. Веpсия 1.0\n", "(banner)"},
    {Msg::BANNER_SECOND, "BANNER_SECOND", "Компилятоp в ассемблеp 8086 для DOS\n", "(second banner line)"},
    {Msg::USAGE, "USAGE", "Использование:  veldrin  <имя файла>\n", "(usage)"},
};

// COUNT_ stands last in Msg and no enumerator has a value of its own, so it equals the number of
// identifiers, now 54. An identifier added without a row would make it 55 against 54 rows and stop
// the build. Only the count is compared: two rows that changed places would still compile, and
// each would be printed for the other.
static_assert(sizeof(kMessages) / sizeof(kMessages[0]) == static_cast<int>(Msg::COUNT_),
              "one table row per message identifier");

}  // namespace

// The index is not checked, so `id` must be a real message: COUNT_ lies one past the last row.
// WRITE_ERROR, for example, has the value 2 and selects the third row. The reference is to the
// constant table itself and stays valid for the whole run.
const MessageEntry& message_entry(Msg id) { return kMessages[static_cast<int>(id)]; }

// The result is still UTF-8 and must pass through encode_cp866 before it goes to a CP866 console.
// It points into the constant table, so the caller neither frees it nor needs to copy it.
const char* message_text(Msg id) { return message_entry(id).text; }

// Together with message_table_end this gives a half-open range to walk with a plain pointer, as
// final_message does when it compares every text with the end of the console.
const MessageEntry* message_table_begin() { return kMessages; }

// Points one past the USAGE row, so it may be compared with but not read through. COUNT_ can serve
// as the number of rows because the static_assert above ties the two together.
const MessageEntry* message_table_end() { return kMessages + static_cast<int>(Msg::COUNT_); }
