/*
 * Checks the operand field of a db or dw line and turns it into a list of IMMEDIATE operands. Both
 * entry points cut the field into items with split_operands, then treat each by its kind: db
 * spreads a quoted string into its bytes, dw turns a bare label into an item that carries the
 * label's name, and constants are checked against the width. The first bad item throws Refusal, so
 * no partly checked list is returned.
 */
#include "dialect/data.h"

#include <vector>

#include "dialect/instructions.h"
#include "dialect/operands.h"
#include "dialect/refusal.h"

namespace {

bool is_quoted(const std::string& item) { return !item.empty() && (item[0] == '"' || item[0] == '\''); }

// The bytes of a quoted string item: the text between the quotes, with each
// doubled quote read as one.
std::vector<unsigned char> string_bytes(const std::string& item) {
  // The item must not be empty; check_db sees to that by asking is_quoted first.
  char quote = item[0];
  if (item.size() < 2 || item.back() != quote) throw Refusal("unterminated string");
  std::vector<unsigned char> bytes;
  for (size_t i = 1; i + 1 < item.size(); ++i) {
    if (item[i] == quote) {
      // A quote inside the text must be followed by its twin before the closing quote: 'it''s'
      // gives the four bytes it's, while 'a'b' is refused.
      if (i + 2 >= item.size() || item[i + 1] != quote) throw Refusal("text after the end of a string");
      ++i;
    }
    // The cast keeps bytes from 80H up as 128 to 255 where char is signed.
    bytes.push_back(static_cast<unsigned char>(item[i]));
  }
  return bytes;
}

Operand byte_item(unsigned char byte) {
  Operand op;
  op.kind = OperandKind::IMMEDIATE;
  op.value = byte;
  return op;
}

}  // namespace

DataDefinition check_db(std::string_view field) {
  std::vector<std::string> items = split_operands(field);
  if (items.empty()) throw Refusal("db needs values");
  DataDefinition data{1, {}};
  for (const std::string& item : items) {
    // A one-character string is a string too: its byte, like any other.
    if (is_quoted(item)) {
      for (unsigned char byte : string_bytes(item)) data.items.push_back(byte_item(byte));
      continue;
    }
    Operand op = parse_operand(item);
    if (op.kind != OperandKind::IMMEDIATE) throw Refusal("db takes strings and constants");
    check_immediate(op, 1);
    data.items.push_back(op);
  }
  return data;
}

DataDefinition check_dw(std::string_view field) {
  std::vector<std::string> items = split_operands(field);
  if (items.empty()) throw Refusal("dw needs values");
  DataDefinition data{2, {}};
  for (const std::string& item : items) {
    // Three characters are the two quotes and the one between them.
    if (is_quoted(item) && item.size() != 3) throw Refusal("dw takes one-character constants only");
    Operand op = parse_operand(item);
    // An unqualified label becomes an IMMEDIATE with `label` set; one with a qualifier, such as
    // short, falls through to the refusal.
    if (op.kind == OperandKind::TARGET && op.qualifier.empty()) {
      Operand offset;
      offset.kind = OperandKind::IMMEDIATE;
      offset.label = op.target;
      data.items.push_back(offset);
    } else if (op.kind == OperandKind::IMMEDIATE) {
      check_immediate(op, 2);
      data.items.push_back(op);
    } else {
      throw Refusal("dw takes constants and labels");
    }
  }
  return data;
}
