// Test support for the code generator suites: a temporary output file behind
// emit_line, fresh tables and register state per test, builders for every
// operand kind, and the capture of a fatal message.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/operand.h"
#include "codegen/registers.h"
#include "decl/tables.h"
#include "dos/dos_file.h"
#include "front/console.h"
#include "front/diagnostics.h"
#include "front/writer.h"
#include "test_compilation.h"
#include "text/messages.h"

using Lines = std::vector<std::string>;

// Register flags as a bit set, bit r for register number r.
constexpr unsigned AX = 1u << REG_AX, DX = 1u << REG_DX, SI = 1u << REG_SI, DI = 1u << REG_DI, ES = 1u << REG_ES;

inline unsigned live_set() {
  unsigned set = 0;
  for (uint16_t r = 0; r < REGISTER_COUNT; ++r) {
    if (is_live(r)) set |= 1u << r;
  }
  return set;
}

inline void make_live(unsigned set) {
  for (uint16_t r = 0; r < REGISTER_COUNT; ++r) {
    if (set & (1u << r)) set_live(r);
  }
}

// Records that register r was pushed earlier in the statement (its flag is
// clear until it is popped).
inline void mark_pushed(uint16_t r) {
  registers().save_stack[registers().save_count++] = r;
  clear_live(r);
}

// Unlabelled lines carry eight blanks in front; a text that starts with "@"
// is given as written, label included.
inline Lines code(std::initializer_list<std::string> texts) {
  Lines lines;
  for (const std::string& text : texts) lines.push_back(text.starts_with("@") ? text : "        " + text);
  return lines;
}

// The console texts the code generator can end with, as UTF-8, from the
// compiler's message table.
inline const char* const INTERNAL_ERROR_TEXT = message_text(Msg::INTERNAL_ERROR);
inline const char* const NOT_IMPLEMENTED_TEXT = message_text(Msg::NOT_IMPLEMENTED);
inline const char* const NOT_DEFINED_TEXT = message_text(Msg::NOT_DEFINED);
inline const char* const OUT_OF_MEMORY_TEXT = message_text(Msg::OUT_OF_MEMORY);
inline const char* const ASSIGNMENT_NOT_ALLOWED_TEXT = message_text(Msg::ASSIGNMENT_NOT_ALLOWED);
inline const char* const VOID_NOT_ALLOWED_TEXT = message_text(Msg::VOID_NOT_ALLOWED);

// The message as the console receives it: a line end, then the CP866 text.
inline std::string console_text(const char* utf8) { return "\n" + encode_cp866(utf8); }

// Operand builders, one per kind.
inline Operand constant(uint16_t type, uint16_t value) {
  Operand op;
  op.type = type;
  op.kind = OperandKind::CONST;
  op.offset = value;
  return op;
}

inline Operand null_reference() {
  Operand op = constant(VOID_TYPE, 0);
  op.ref_level = 1;
  op.is_value = false;
  return op;
}

inline Operand pool_string(uint16_t offset) {
  Operand op;
  op.type = CHAR_TYPE;
  op.kind = OperandKind::POOL;
  op.offset = offset;
  op.ref_level = 1;
  op.is_value = false;
  return op;
}

inline Operand variable(OperandKind kind, uint16_t type, uint16_t offset, uint16_t ref_level = 0, bool indexed = false) {
  Operand op;
  op.type = type;
  op.kind = kind;
  op.offset = offset;
  op.ref_level = ref_level;
  op.indexed = indexed;
  return op;
}

inline Operand global(uint16_t type, uint16_t offset, uint16_t ref_level = 0) {
  return variable(OperandKind::GLOBAL, type, offset, ref_level);
}
inline Operand param(uint16_t type, uint16_t displacement, uint16_t ref_level = 0) {
  Operand op = variable(OperandKind::PARAM, type, 0, ref_level);
  op.displacement = displacement;
  return op;
}
// A local `distance` bytes below BP.
inline Operand local(uint16_t type, uint16_t distance, uint16_t ref_level = 0) {
  Operand op = variable(OperandKind::LOCAL, type, 0, ref_level);
  op.displacement = -static_cast<int32_t>(distance);
  return op;
}
inline Operand indexed(Operand op) {
  op.indexed = true;
  return op;
}
inline Operand pointed(uint16_t type, uint16_t offset, uint16_t ref_level = 0) {
  return variable(OperandKind::POINTED, type, offset, ref_level, true);
}
inline Operand held(uint16_t type, int16_t held_size, uint16_t offset = 0, uint16_t ref_level = 0) {
  Operand op = variable(OperandKind::REG, type, offset, ref_level);
  op.held_size = held_size;
  return op;
}
inline Operand address_of(Operand op) {
  op.is_value = false;
  ++op.ref_level;
  return op;
}

// The registers that hold parts of the operand itself before it is used:
// AX (and DX) of a value held in registers, DI of an indexed operand, ES:DI
// of a pointed-to one.
inline unsigned own_registers(const Operand& op) {
  unsigned set = 0;
  if (op.kind == OperandKind::REG) set |= op.held_size == 4 || !op.is_value ? AX | DX : AX;
  if (op.indexed) set |= DI;
  if (op.kind == OperandKind::POINTED) set |= DI | ES;
  return set;
}

class CodegenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = (std::filesystem::temp_directory_path() /
             ("codegen_" + std::to_string(getpid()) + "_" + test->name() + ".asm"))
                .string();
    restart();
    console_set_sink([&](std::string_view bytes) { console_.append(bytes); });
  }

  // An empty output and an empty register state, for the next case of a
  // table; the type table stays.
  void restart() {
    close_output();
    DosFile file;
    ASSERT_TRUE(file.create(path_, FileMode::TEXT));
    writer() = WriterState{};
    registers() = RegisterState{};
    start_writing(writer(), std::move(file));
  }

  void TearDown() override {
    console_set_sink({});
    close_output();
    std::filesystem::remove(path_);
  }

  // A complete structure type with the given size.
  uint16_t structure(const char* name, uint16_t size, bool defined = true) {
    TypeEntry& entry = tables().types.next();
    entry = TypeEntry{};
    entry.name.set(name);
    entry.size = size;
    entry.defined = defined ? 1 : 0;
    tables().types.append();
    return static_cast<uint16_t>(tables().types.count - 1);
  }

  // Everything written so far, one entry per line; each line must end in
  // CR LF.
  Lines written() {
    close_output();
    std::ifstream in(path_, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    Lines lines;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find("\r\n", start);
      if (end == std::string::npos) {
        ADD_FAILURE() << "line without CR LF: " << text.substr(start);
        break;
      }
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }

  // Runs an operation that must end the compilation; gives the console
  // output it left.
  std::string fatal_message(const std::function<void()>& operation) {
    console_.clear();
    try {
      operation();
    } catch (const CompilerExit& exit) {
      EXPECT_EQ(exit.status, 2);
      return console_;
    }
    ADD_FAILURE() << "the operation did not end the compilation";
    return {};
  }

  TestCompilation compilation_;
  std::string console_;
  std::string path_;
};
