// A small writer of WebAssembly binaries, enough for the translated blocks
// of the WebAssembly build's recompiler (recompiler_wasm.cpp).
//
// A FunctionBody collects one function's instructions (i32 only: locals,
// constants, loads and stores with an offset, arithmetic, structured
// control, calls). module_of() lays out a module around such bodies: it
// imports the memory as "e"."m" and functions of the given types as
// "e"."h<i>" (function i), declares the types, and exports the body i as
// "f<i>" (function imports + i). The writer checks nothing: the caller
// emits valid code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cpu8086::wasm {

// A function type of i32 parameters and at most one i32 result.
struct FunctionType {
  uint32_t params = 0;
  bool result = false;
};

// The instructions of one function, its locals declared up front.
class FunctionBody {
 public:
  // `locals` i32 locals follow the parameters.
  FunctionBody(uint32_t type, uint32_t locals) : type_(type), locals_(locals) {}

  uint32_t type() const { return type_; }
  uint32_t locals() const { return locals_; }
  const std::vector<uint8_t>& code() const { return code_; }

  // ---- values ----
  void i32_const(int32_t v);
  void get(uint32_t local) { op(0x20), u32(local); }
  void set(uint32_t local) { op(0x21), u32(local); }
  void select() { op(0x1B); }

  // ---- memory: the address on the stack, plus `offset` ----
  void load32(uint32_t offset) { memory(0x28, 2, offset); }
  void load16(uint32_t offset) { memory(0x2F, 1, offset); }
  void load8(uint32_t offset) { memory(0x2D, 0, offset); }
  // The address, then the value, on the stack.
  void store32(uint32_t offset) { memory(0x36, 2, offset); }
  void store16(uint32_t offset) { memory(0x3B, 1, offset); }
  void store8(uint32_t offset) { memory(0x3A, 0, offset); }

  // ---- arithmetic and comparisons on i32 ----
  void eqz() { op(0x45); }
  void eq() { op(0x46); }
  void ne() { op(0x47); }
  void lt_s() { op(0x48); }
  void lt_u() { op(0x49); }
  void gt_s() { op(0x4A); }
  void gt_u() { op(0x4B); }
  void le_s() { op(0x4C); }
  void le_u() { op(0x4D); }
  void ge_s() { op(0x4E); }
  void ge_u() { op(0x4F); }
  void popcnt() { op(0x69); }
  void add() { op(0x6A); }
  void sub() { op(0x6B); }
  void and_() { op(0x71); }
  void or_() { op(0x72); }
  void xor_() { op(0x73); }
  void shl() { op(0x74); }
  void shr_u() { op(0x76); }
  void extend8_s() { op(0xC0); }
  void extend16_s() { op(0xC1); }

  // ---- control ----
  // Structured blocks of no result; depth() counts those open, so that a
  // branch to the one opened at depth d is br(depth() - d).
  void if_() { op(0x04), op(0x40), ++depth_; }
  void block() { op(0x02), op(0x40), ++depth_; }
  void loop() { op(0x03), op(0x40), ++depth_; }
  void else_() { op(0x05); }
  void end() { op(0x0B), --depth_; }
  uint32_t depth() const { return depth_; }
  void br(uint32_t label) { op(0x0C), u32(label); }
  void br_table(const std::vector<uint32_t>& labels, uint32_t otherwise);
  void unreachable() { op(0x00); }
  void return_() { op(0x0F); }
  void call(uint32_t function) { op(0x10), u32(function); }

 private:
  void op(uint8_t byte) { code_.push_back(byte); }
  void u32(uint32_t v);
  void memory(uint8_t opcode, uint32_t align, uint32_t offset) { op(opcode), u32(align), u32(offset); }

  uint32_t type_;
  uint32_t locals_;
  uint32_t depth_ = 0;
  std::vector<uint8_t> code_;
};

// Unsigned and signed LEB128, appended to `out`.
void put_u32(std::vector<uint8_t>& out, uint32_t v);
void put_s32(std::vector<uint8_t>& out, int32_t v);

// A module of the bodies (each ended here), with the imports and exports
// described above.
// `imports` holds the type of each imported function.
std::vector<uint8_t> module_of(const std::vector<FunctionType>& types, const std::vector<uint32_t>& imports,
                               const std::vector<FunctionBody>& bodies);

}  // namespace cpu8086::wasm
