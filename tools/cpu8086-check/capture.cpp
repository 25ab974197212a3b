// Capture files, their metadata, and running them on the core (see capture.h).
#include "capture.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "json_cursor.h"

namespace cpu8086_check {

namespace {

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Members may come in any order and unknown ones are skipped. Registers that are not listed stay
// out of the map, which run_capture relies on to tell "not given" from zero.
MachineState read_state(JsonCursor& in) {
  MachineState state;
  std::string key;
  in.begin_object();
  while (in.next_key(key)) {
    if (key == "regs") {
      std::string reg;
      in.begin_object();
      while (in.next_key(reg)) state.regs[reg] = static_cast<uint16_t>(in.number());
    } else if (key == "ram") {
      in.begin_array();
      while (in.next_item()) {
        in.begin_array();
        in.next_item();
        // A ram entry is an array of address and value; further items in it are skipped.
        uint32_t address = static_cast<uint32_t>(in.number());
        in.next_item();
        uint8_t value = static_cast<uint8_t>(in.number());
        while (in.next_item()) in.skip_value();
        state.ram.emplace_back(address & cpu8086::ADDRESS_MASK, value);
      }
    } else {
      in.skip_value();
    }
  }
  return state;
}

CaptureTest read_test(JsonCursor& in) {
  CaptureTest test;
  std::string key;
  in.begin_object();
  while (in.next_key(key)) {
    if (key == "name") test.name = in.string();
    else if (key == "initial") test.initial = read_state(in);
    else if (key == "final") test.final = read_state(in);
    else in.skip_value();
  }
  return test;
}

// Reads one opcode's entry. The forms under "reg" go into the same map under a dotted key, so form
// 3 of opcode 80 becomes "80.3", while the entry itself is returned for the caller to store.
// Nested calls insert into `entries` during the read; std::map keeps its other elements in place.
OpcodeInfo read_opcode_info(JsonCursor& in, std::map<std::string, OpcodeInfo>& entries,
                            const std::string& opcode) {
  OpcodeInfo info;
  std::string key;
  in.begin_object();
  while (in.next_key(key)) {
    if (key == "status") {
      info.status = in.string();
    } else if (key == "flags-mask") {
      info.flags_mask = static_cast<uint16_t>(in.number());
    } else if (key == "reg") {
      std::string reg;
      in.begin_object();
      while (in.next_key(reg)) entries[opcode + "." + reg] = read_opcode_info(in, entries, opcode + "." + reg);
    } else {
      in.skip_value();
    }
  }
  return info;
}

struct Register {
  const char* name;
  uint16_t cpu8086::Registers::*field;
};

// The order here is the order of comparison, so a wrong general register is reported before wrong
// flags.
constexpr Register REGISTERS[] = {
    {"ax", &cpu8086::Registers::ax}, {"bx", &cpu8086::Registers::bx}, {"cx", &cpu8086::Registers::cx},
    {"dx", &cpu8086::Registers::dx}, {"sp", &cpu8086::Registers::sp}, {"bp", &cpu8086::Registers::bp},
    {"si", &cpu8086::Registers::si}, {"di", &cpu8086::Registers::di}, {"cs", &cpu8086::Registers::cs},
    {"ds", &cpu8086::Registers::ds}, {"es", &cpu8086::Registers::es}, {"ss", &cpu8086::Registers::ss},
    {"ip", &cpu8086::Registers::ip}, {"flags", &cpu8086::Registers::flags},
};

// Gives port reads a fixed result, FFh, and drops writes, so a test that uses ports does not
// depend on any device.
class FloatingBus : public cpu8086::PortHooks {
 public:
  uint8_t read_port(uint16_t) override { return 0xFF; }
  void write_port(uint16_t, uint8_t) override {}
};

// `digits` is the least width, filled with zeros: hex(0x2A, 4) gives 0x002A.
std::string hex(uint32_t v, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, v);
  return text;
}

}  // namespace

std::string read_text(const std::string& path) {
  std::string text;
  if (ends_with(path, ".gz")) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) throw std::runtime_error("cannot open " + path);
    char buffer[1 << 16];
    int n;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    // The error code is fetched before gzclose, which frees the state it is kept in. It is needed
    // beside `n` because a compressed stream that is cut short can end the loop with 0 rather than
    // a negative count.
    int error = 0;
    gzerror(file, &error);
    gzclose(file);
    if (n < 0 || (error != Z_OK && error != Z_STREAM_END)) throw std::runtime_error("cannot decompress " + path);
  } else {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw std::runtime_error("cannot open " + path);
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
  }
  return text;
}

std::vector<CaptureTest> read_captures(const std::string& path) {
  std::string text = read_text(path);
  JsonCursor in(text);
  std::vector<CaptureTest> tests;
  in.begin_array();
  while (in.next_item()) tests.push_back(read_test(in));
  // The array must be the whole text; anything behind it rejects the file.
  if (!in.at_end()) throw JsonError("text after the tests");
  return tests;
}

Metadata Metadata::read(const std::string& path) {
  std::string text = read_text(path);
  JsonCursor in(text);
  Metadata metadata;
  std::string key;
  in.begin_object();
  while (in.next_key(key)) {
    if (key != "opcodes") {
      in.skip_value();
      continue;
    }
    std::string opcode;
    in.begin_object();
    while (in.next_key(opcode)) metadata.entries_[opcode] = read_opcode_info(in, metadata.entries_, opcode);
  }
  return metadata;
}

// The key is the file name up to ".json", in upper case: "dir/f6.3.json.gz" looks up "F6.3". An
// entry with a status other than "unknown" is used as it is; otherwise the forms "KEY.0" to
// "KEY.7" that exist are joined. With none of them the result is a default OpcodeInfo.
OpcodeInfo Metadata::for_file(const std::string& path) const {
  std::string name = base_name(path);
  std::string key = name.substr(0, name.find(".json"));
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto found = entries_.find(key);
  if (found != entries_.end() && found->second.status != "unknown") return found->second;
  // A group opcode's file holding every reg form: the statuses of its forms
  // joined, the flags compared where every form defines them.
  OpcodeInfo joined;
  bool any = false;
  for (char reg = '0'; reg <= '7'; ++reg) {
    auto form = entries_.find(key + "." + reg);
    if (form == entries_.end()) continue;
    // The first form sets the status and later ones add theirs if new. The plus signs put around
    // both sides make only whole names match, so a status that is part of a longer one is still
    // added.
    if (!any) joined.status = form->second.status;
    else if (("+" + joined.status + "+").find("+" + form->second.status + "+") == std::string::npos)
      joined.status += "+" + form->second.status;
    // A flag bit survives only if each form present has it: 0x08D5 and 0x00D5 leave no more than
    // 0x00D5.
    joined.flags_mask &= form->second.flags_mask;
    any = true;
  }
  return joined;
}

// Runs one instruction from the initial state and describes the first difference from the final
// state, or returns nothing when they agree. Registers are compared before memory.
std::optional<std::string> run_capture(cpu8086::Cpu& cpu, const CaptureTest& test, uint16_t flags_mask) {
  cpu8086::Registers start;
  for (const Register& r : REGISTERS) {
    auto found = test.initial.regs.find(r.name);
    if (found != test.initial.regs.end()) start.*r.field = found->second;
  }
  cpu.set_registers(start);
  // Only the listed bytes are stored; the rest of memory keeps what earlier tests on the same Cpu
  // left there.
  for (auto [address, value] : test.initial.ram) cpu.store(address, &value, 1);
  FloatingBus bus;
  cpu.set_port_hooks(&bus);
  cpu.step();
  // `bus` is local, so the core must let go of it before this function returns.
  cpu.set_port_hooks(nullptr);

  cpu8086::Registers got = cpu.registers();
  for (const Register& r : REGISTERS) {
    auto found = test.final.regs.find(r.name);
    // A register missing from the final state must be unchanged: if only ax and ip are listed, bx
    // has to equal its starting value. Memory is treated differently, as unlisted bytes are not
    // checked.
    uint16_t expected = found != test.final.regs.end() ? found->second : start.*r.field;
    uint16_t actual = got.*r.field;
    // Only flags are masked; a mask of 0xF7FF lets bit 11 differ. The message shows both values
    // unmasked.
    uint16_t mask = r.field == &cpu8086::Registers::flags ? flags_mask : 0xFFFF;
    if ((expected & mask) != (actual & mask))
      return std::string(r.name) + " expected " + hex(expected, 4) + " got " + hex(actual, 4);
  }
  for (auto [address, value] : test.final.ram) {
    uint8_t actual = cpu.peek(address);
    if (actual != value)
      return "byte " + hex(address, 5) + " expected " + hex(value, 2) + " got " + hex(actual, 2);
  }
  return std::nullopt;
}

// Runs all tests even after a failure, but describes only the first one, numbered from 0 as in the
// capture array.
FileResult run_file(cpu8086::Cpu& cpu, const std::vector<CaptureTest>& tests, uint16_t flags_mask) {
  FileResult result;
  for (size_t i = 0; i < tests.size(); ++i) {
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
