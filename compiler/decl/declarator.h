// The two rules that every declaration shares: the declared-name rule and
// the declarator rule ({ "@" } NAME { "[" COUNT "]" }). Each kind of
// declaration calls them with its own duplicate test, table and size message.
#pragma once

#include <cstdint>
#include <functional>

#include "decl/tables.h"
#include "front/reader.h"

enum class DeclarationKind { FIELD, GLOBAL, LOCAL, PARAMETER };

struct Declarator {
  uint16_t ref_level = 0;
  Name name;
  uint16_t first_dim = 0, end_dim = 0;  // the dimensions appended to tables().dims
  uint16_t size = 0;                    // element size times every dimension
  uint64_t source_line = 0;             // the line of the name
};

// The declared-name rule, tested in this order: a letter or "_" first
// ("Пpопущен идентификатоp"), at most 15 characters ("Слишком длинный
// идентификатоp"), not a duplicate ("Повтоpное описание"), room in the table
// ("Недостаточно памяти").
void check_declared_name(const char* name, bool is_duplicate, bool table_full);

// Reads one declarator of `type`, beginning with the next token. Element size:
// 4 for a reference, else the type's size, which must be complete (not
// checked for parameters, which take no dimensions either). Each dimension is
// a number or a byte/word constant of at least 2; a product above 65520 ends
// with the kind's size message. On return `token` holds the token behind the
// declarator.
void read_declarator(DeclarationKind kind, uint16_t type, Declarator& out,
                     const std::function<bool(const char*)>& is_duplicate, bool table_full);
