// Capture files, their metadata, and running them on the core (see capture.h).
#include "capture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "capture_reader.h"
#include "gzip_text.h"

namespace cpu8086_check {

namespace {

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

using nlohmann::json;

// The metadata file is small and read as a whole document.

// `value`, when it is of the kind due there; otherwise throws, naming it.
const json& of_kind(const json& value, json::value_t kind, const char* what) {
  if (value.type() != kind) throw std::runtime_error(std::string("expected ") + what + ", got " + value.type_name());
  return value;
}

const json& object(const json& value) { return of_kind(value, json::value_t::object, "an object"); }

int64_t integer(const json& value) {
  if (!value.is_number_integer()) throw std::runtime_error(std::string("expected an integer, got ") + value.type_name());
  return value.get<int64_t>();
}

// One opcode's entry; a group opcode's "reg" forms are entered as "XX.R".
OpcodeInfo read_opcode_info(const json& in, std::map<std::string, OpcodeInfo>& entries, const std::string& opcode) {
  OpcodeInfo info;
  // The object check comes first, so the later finds run on an object. A missing member leaves its
  // default in place: status "unknown", mask 0xFFFF.
  if (auto status = object(in).find("status"); status != in.end()) info.status = status->get<std::string>();
  if (auto mask = in.find("flags-mask"); mask != in.end()) info.flags_mask = static_cast<uint16_t>(integer(*mask));
  // Forms go into the same map as the opcodes, under the parent's key: reg "4" of "F7" becomes
  // "F7.4". The caller stores the parent's own entry after this returns.
  if (auto regs = in.find("reg"); regs != in.end())
    for (const auto& [reg, form] : object(*regs).items())
      entries[opcode + "." + reg] = read_opcode_info(form, entries, opcode + "." + reg);
  return info;
}

// Ties a register's name in the captures to its member, so that loading and comparing can be loops
// over one table.
struct Register {
  const char* name;
  uint16_t cpu8086::Registers::*field;
};

// The order matters to reports: the comparison stops at the first register that differs, so AX is
// named before any other and FLAGS last.
constexpr Register REGISTERS[] = {
    {"ax", &cpu8086::Registers::ax}, {"bx", &cpu8086::Registers::bx}, {"cx", &cpu8086::Registers::cx},
    {"dx", &cpu8086::Registers::dx}, {"sp", &cpu8086::Registers::sp}, {"bp", &cpu8086::Registers::bp},
    {"si", &cpu8086::Registers::si}, {"di", &cpu8086::Registers::di}, {"cs", &cpu8086::Registers::cs},
    {"ds", &cpu8086::Registers::ds}, {"es", &cpu8086::Registers::es}, {"ss", &cpu8086::Registers::ss},
    {"ip", &cpu8086::Registers::ip}, {"flags", &cpu8086::Registers::flags},
};

// Port writes are dropped, so a test that writes a port is judged by its registers and memory
// alone.
class FloatingBus : public cpu8086::PortHooks {
 public:
  uint8_t read_port(uint16_t) override { return 0xFF; }
  void write_port(uint16_t, uint8_t) override {}
};

// `digits` is a minimum width padded with zeros: hex(0x5, 2) gives "0x05", while hex(0x1234, 2)
// still shows all four digits.
std::string hex(uint32_t v, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, v);
  return text;
}

std::string byte_difference(uint32_t address, uint8_t expected, uint8_t got) {
  return "byte " + hex(address, 5) + " expected " + hex(expected, 2) + " got " + hex(got, 2);
}

}  // namespace

std::string read_text(const std::string& path) {
  if (ends_with(path, ".gz")) return read_gzip_text(path);
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error("cannot open " + path);
  std::string text;
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

std::vector<CaptureTest> read_captures(const std::string& path) { return parse_captures(read_text(path)); }

Metadata Metadata::read(const std::string& path) {
  Metadata metadata;
  json document = json::parse(read_text(path));  // malformed text throws, saying where
  // Without an "opcodes" member the map stays empty, and for_file then answers with the defaults
  // for each file.
  if (auto opcodes = object(document).find("opcodes"); opcodes != document.end())
    for (const auto& [opcode, info] : object(*opcodes).items())
      metadata.entries_[opcode] = read_opcode_info(info, metadata.entries_, opcode);
  return metadata;
}

OpcodeInfo Metadata::for_file(const std::string& path) const {
  std::string name = base_name(path);
  // Cutting at ".json" serves both endings, and the key is then put in upper case like the
  // metadata's: "f7.4.json.gz" gives "F7.4".
  std::string key = name.substr(0, name.find(".json"));
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto found = entries_.find(key);
  // An entry without a status of its own still reads "unknown", so it counts as absent here and
  // the forms are tried. When there are no forms either, the result is "unknown" with the full
  // mask.
  if (found != entries_.end() && found->second.status != "unknown") return found->second;
  // A group opcode's file holding every reg form: the statuses of its forms
  // joined, the flags compared where every form defines them.
  OpcodeInfo joined;
  bool any = false;
  for (char reg = '0'; reg <= '7'; ++reg) {
    auto form = entries_.find(key + "." + reg);
    if (form == entries_.end()) continue;
    // The first form replaces the default "unknown"; later ones are added once each. The plus
    // signs around both sides make the search match whole statuses: "defined" is not found in
    // "+undefined+".
    if (!any) joined.status = form->second.status;
    else if (("+" + joined.status + "+").find("+" + form->second.status + "+") == std::string::npos)
      joined.status += "+" + form->second.status;
    // Starting from 0xFFFF, each form can only clear bits: masks 0xF7FF and 0xFFEF leave 0xF7EF.
    joined.flags_mask &= form->second.flags_mask;
    any = true;
  }
  return joined;
}

std::optional<std::string> register_difference(const cpu8086::Registers& expected, const cpu8086::Registers& got,
                                               uint16_t flags_mask) {
  for (const Register& r : REGISTERS) {
    // Only FLAGS are masked, and only for the comparison; the message shows both values whole, so
    // they may also differ in bits that the mask leaves out.
    uint16_t mask = r.field == &cpu8086::Registers::flags ? flags_mask : 0xFFFF;
    if ((expected.*r.field & mask) != (got.*r.field & mask))
      return std::string(r.name) + " expected " + hex(expected.*r.field, 4) + " got " + hex(got.*r.field, 4);
  }
  return std::nullopt;
}

std::optional<std::string> memory_difference(const uint8_t* expected, const uint8_t* got) {
  const uint8_t* end = expected + cpu8086::MEMORY_SIZE;
  auto [at, other] = std::mismatch(expected, end, got);
  // This test has to come before `other` is read: with no difference both pointers stand one past
  // the end. Otherwise the offset from the start is the address.
  if (at == end) return std::nullopt;
  return byte_difference(static_cast<uint32_t>(at - expected), *at, *other);
}

std::optional<std::string> run_capture(cpu8086::Cpu& cpu, const CaptureTest& test, uint16_t flags_mask) {
  cpu8086::Registers start;
  for (const Register& r : REGISTERS) {
    auto found = test.initial.regs.find(r.name);
    if (found != test.initial.regs.end()) start.*r.field = found->second;
  }
  cpu.set_registers(start);
  // Just the listed bytes are written; the rest of memory stays as the Cpu held it, and is looked
  // at afterwards only where the final state lists it.
  for (auto [address, value] : test.initial.ram) cpu.store(address, &value, 1);
  FloatingBus bus;
  cpu.set_port_hooks(&bus);
  cpu.step();
  // The Cpu was given a pointer to the local bus, so it is detached before the bus goes out of
  // scope.
  cpu.set_port_hooks(nullptr);

  // The final state may list only what changed. Starting from the initial registers makes an
  // unlisted one mean "unchanged": with AX 5 at the start and no "ax" in the final state, AX must
  // still be 5.
  cpu8086::Registers expected = start;
  for (const Register& r : REGISTERS) {
    auto found = test.final.regs.find(r.name);
    if (found != test.final.regs.end()) expected.*r.field = found->second;
  }
  // Registers are judged before memory, so a test that differs in both is reported by its
  // register.
  if (auto difference = register_difference(expected, cpu.registers(), flags_mask)) return difference;
  for (auto [address, value] : test.final.ram) {
    uint8_t actual = cpu.peek(address);
    if (actual != value) return byte_difference(address, value, actual);
  }
  return std::nullopt;
}

FileResult run_file(cpu8086::Cpu& cpu, const std::vector<CaptureTest>& tests, uint16_t flags_mask, size_t every) {
  FileResult result;
  // A step of 0 would never advance, so it is taken as 1. With 10 tests and a step of 4, tests 0,
  // 4 and 8 run and `tests` ends at 3.
  for (size_t i = 0; i < tests.size(); i += std::max<size_t>(every, 1)) {
    ++result.tests;
    std::optional<std::string> difference = run_capture(cpu, tests[i], flags_mask);
    if (!difference) {
      ++result.passed;
    } else if (result.first_failure.empty()) {
      result.first_failure = "#" + std::to_string(i) + " (" + tests[i].name + "): " + *difference;
    }
  }
  return result;
}

}  // namespace cpu8086_check
