// The WebAssembly binary writer (see wasm_module.h).
#include "cpu8086/wasm_module.h"

#include <string_view>

namespace cpu8086::wasm {

namespace {

constexpr uint8_t I32 = 0x7F;

enum Section : uint8_t { TYPE = 1, IMPORT = 2, FUNCTION = 3, EXPORT = 7, CODE = 10 };

// The length goes first, counted in bytes, and no terminator follows: "h12" becomes 03 68 31 32.
void put_name(std::vector<uint8_t>& out, std::string_view name) {
  put_u32(out, static_cast<uint32_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}

// A section: its id, its size, its contents.
void put_section(std::vector<uint8_t>& out, Section id, const std::vector<uint8_t>& contents) {
  out.push_back(id);
  // The size stands before the contents and its own length varies with its value, so each section
  // is built in a separate vector before it is appended here.
  put_u32(out, static_cast<uint32_t>(contents.size()));
  out.insert(out.end(), contents.begin(), contents.end());
}

std::vector<uint8_t> types_section(const std::vector<FunctionType>& types) {
  std::vector<uint8_t> out;
  put_u32(out, static_cast<uint32_t>(types.size()));
  for (const FunctionType& t : types) {
    out.push_back(0x60);
    put_u32(out, t.params);
    // Appends t.params copies of the one value type; two parameters and a result give 60 02 7F 7F
    // 01 7F.
    out.insert(out.end(), t.params, I32);
    put_u32(out, t.result ? 1 : 0);
    if (t.result) out.push_back(I32);
  }
  return out;
}

// The memory (of no least size and no greatest), then the functions.
std::vector<uint8_t> imports_section(const std::vector<uint32_t>& imports) {
  std::vector<uint8_t> out;
  // The memory counts as an import entry, hence the 1, but it takes no function index: "h0" is
  // still function 0.
  put_u32(out, static_cast<uint32_t>(1 + imports.size()));
  put_name(out, "e");
  put_name(out, "m");
  out.push_back(0x02);  // memory
  out.push_back(0x00), out.push_back(0x00);
  for (uint32_t i = 0; i < imports.size(); ++i) {
    put_name(out, "e");
    put_name(out, "h" + std::to_string(i));
    out.push_back(0x00);  // a function
    put_u32(out, imports[i]);
  }
  return out;
}

std::vector<uint8_t> functions_section(const std::vector<FunctionBody>& bodies) {
  std::vector<uint8_t> out;
  put_u32(out, static_cast<uint32_t>(bodies.size()));
  // Only type indices stand here. Entry i belongs to entry i of the code section, so both must go
  // through bodies in the same order.
  for (const FunctionBody& body : bodies) put_u32(out, body.type());
  return out;
}

std::vector<uint8_t> exports_section(size_t imports, size_t functions) {
  std::vector<uint8_t> out;
  put_u32(out, static_cast<uint32_t>(functions));
  for (uint32_t i = 0; i < functions; ++i) {
    put_name(out, "f" + std::to_string(i));
    out.push_back(0x00);  // a function
    // Imported functions are numbered before the module's own: with 3 imports, "f0" exports
    // function 3.
    put_u32(out, static_cast<uint32_t>(imports + i));
  }
  return out;
}

std::vector<uint8_t> code_section(const std::vector<FunctionBody>& bodies) {
  std::vector<uint8_t> out;
  put_u32(out, static_cast<uint32_t>(bodies.size()));
  std::vector<uint8_t> body;
  for (const FunctionBody& b : bodies) {
    // Each body is gathered apart because its byte size, which covers the locals' declaration and
    // the final end, is written before it.
    body.clear();
    if (b.locals() == 0) {
      put_u32(body, 0);
    } else {
      put_u32(body, 1);  // one run of locals, all i32
      put_u32(body, b.locals());
      body.push_back(I32);
    }
    body.insert(body.end(), b.code().begin(), b.code().end());
    // FunctionBody::end() is for blocks opened inside the function; a caller that also closed the
    // function itself would leave one end too many.
    body.push_back(0x0B);  // the function's end
    put_u32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

}  // namespace

// Seven bits go out at a time, lowest first, with the top bit set while more follow: 300 gives AC
// 02. Testing after the push makes 0 come out as one byte, 00.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  do {
    uint8_t byte = v & 0x7F;
    v >>= 7;
    out.push_back(v ? byte | 0x80 : byte);
  } while (v);
}

void put_s32(std::vector<uint8_t>& out, int32_t v) {
  for (;;) {
    uint8_t byte = v & 0x7F;
    v >>= 7;  // arithmetic: the sign goes on
    // The reader extends the sign from bit 6 of the last byte, so that bit must agree with the
    // remaining sign. 64 leaves v at 0 but has bit 6 set, so it needs a second byte: C0 00. -1
    // fits in 7F.
    bool done = (v == 0 && !(byte & 0x40)) || (v == -1 && (byte & 0x40));
    out.push_back(done ? byte : byte | 0x80);
    if (done) return;
  }
}

void FunctionBody::i32_const(int32_t v) {
  op(0x41);
  put_s32(code_, v);
}

void FunctionBody::u32(uint32_t v) { put_u32(code_, v); }

// The count leaves out the default. At run time operand i takes labels[i], and an operand of
// labels.size() or more, read as unsigned, takes `otherwise`.
void FunctionBody::br_table(const std::vector<uint32_t>& labels, uint32_t otherwise) {
  op(0x0E);
  u32(static_cast<uint32_t>(labels.size()));
  for (uint32_t label : labels) u32(label);
  u32(otherwise);
}

std::vector<uint8_t> module_of(const std::vector<FunctionType>& types, const std::vector<uint32_t>& imports,
                               const std::vector<FunctionBody>& bodies) {
  std::vector<uint8_t> out = {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00};
  // The format wants these sections in rising order of id. Functions and code both come from
  // bodies, which keeps their counts equal.
  put_section(out, TYPE, types_section(types));
  put_section(out, IMPORT, imports_section(imports));
  put_section(out, FUNCTION, functions_section(bodies));
  put_section(out, EXPORT, exports_section(imports.size(), bodies.size()));
  put_section(out, CODE, code_section(bodies));
  return out;
}

}  // namespace cpu8086::wasm
