/*
 * Serves the int 21h calls of the emulated program. call() picks a service by the function number
 * in AH; the service decodes its arguments from registers and guest memory, passes the work to the
 * handle table, and turns the HandleResult into AX and the carry flag. A DOS error is part of a
 * normal outcome: the program goes on and sees the carry set. A STOP outcome ends the run with a
 * message, for requests that cannot be carried out here.
 */
#include "dosrun/dos_services.h"

#include <cstdio>
#include <vector>

#include "dosrun/hex_text.h"

namespace {

// The limit includes the terminating NUL, so the longest name accepted has 127 characters.
constexpr size_t MAX_FILE_NAME = 128;
constexpr size_t SEGMENT_SIZE = 0x10000;
constexpr uint16_t DIRECTORY_OR_LABEL_ATTRIBUTES = 0x18;

ServiceOutcome proceed() { return {}; }

ServiceOutcome stop(const std::string& message) {
  return {ServiceOutcome::Kind::STOP, 0, message};
}

ServiceOutcome succeed(GuestCpu& cpu) {
  cpu.set_carry(false);
  return proceed();
}

// The outcome is still CONTINUE: the error is for the program to handle, not a reason to end the
// run.
ServiceOutcome fail(GuestCpu& cpu, uint16_t error) {
  cpu.set(GuestCpu::AX, error);
  cpu.set_carry(true);
  return proceed();
}

// The sum does not wrap at 1 MB: FFFF:FFFF gives 10FFEFh. Callers therefore have to check the
// range or the result of the read.
uint32_t buffer_address(const GuestCpu& cpu) {
  return GuestCpu::linear(cpu.get(GuestCpu::DS), cpu.get(GuestCpu::DX));
}

// The ASCIZ name at DS:DX; false when no NUL ends it within the limit.
bool read_file_name(const GuestCpu& cpu, std::string& name) {
  // Characters are appended as they are read, so on false `name` may hold a partial name; both
  // callers drop it.
  uint32_t address = buffer_address(cpu);
  for (size_t i = 0; i < MAX_FILE_NAME; ++i) {
    char c = 0;
    if (!cpu.read(address + static_cast<uint32_t>(i), &c, 1)) return false;
    if (c == '\0') return true;
    name += c;
  }
  return false;
}

std::string function_name(uint8_t function) { return "int 21h function " + hex(function, 2) + "h"; }

}  // namespace

ServiceOutcome DosServices::call(GuestCpu& cpu) {
  uint8_t function = cpu.get_high(GuestCpu::AX);
  switch (function) {
    case 0x02: return write_character(cpu);
    case 0x09: return write_dollar_string(cpu);
    case 0x30: return version(cpu);
    case 0x3C: return create_file(cpu);
    case 0x3D: return open_file(cpu);
    case 0x3E: return close_handle(cpu);
    case 0x3F: return read_handle(cpu);
    case 0x40: return write_handle(cpu);
    case 0x42: return seek_handle(cpu);
    case 0x4C: return {ServiceOutcome::Kind::EXIT, cpu.get_low(GuestCpu::AX), ""};
    default: return stop("unsupported " + function_name(function));
  }
}

ServiceOutcome DosServices::write_character(GuestCpu& cpu) {
  uint8_t c = cpu.get_low(GuestCpu::DX);
  handles_.write(1, &c, 1);
  cpu.set_low(GuestCpu::AX, c);
  return proceed();
}

ServiceOutcome DosServices::write_dollar_string(GuestCpu& cpu) {
  uint16_t segment = cpu.get(GuestCpu::DS);
  uint16_t offset = cpu.get(GuestCpu::DX);
  std::vector<uint8_t> text;
  for (size_t i = 0; i < SEGMENT_SIZE; ++i) {
    uint8_t c = 0;
    // The cast wraps the offset within the segment: from offset FFFFh the next character is at
    // 0000h of the same segment.
    cpu.read(GuestCpu::linear(segment, static_cast<uint16_t>(offset + i)), &c, 1);
    if (c == '$') {
      // The "$" is found at index 65535 at the latest, so the text has at most 65535 bytes and its
      // size fits 16 bits.
      if (!text.empty()) handles_.write(1, text.data(), static_cast<uint16_t>(text.size()));
      cpu.set_low(GuestCpu::AX, '$');
      return proceed();
    }
    text.push_back(c);
  }
  // Nothing has been printed at this point, since the text is written in one piece once its end is
  // found.
  return stop(function_name(0x09) + ": no \"$\" ends the string at " + hex(segment, 4) + ":" + hex(offset, 4));
}

ServiceOutcome DosServices::version(GuestCpu& cpu) {
  cpu.set(GuestCpu::AX, 0x0005);
  cpu.set(GuestCpu::BX, 0xFF00);
  cpu.set(GuestCpu::CX, 0x0000);
  return proceed();
}

ServiceOutcome DosServices::create_file(GuestCpu& cpu) {
  std::string name;
  if (!read_file_name(cpu, name)) return fail(cpu, dos_error::PATH_NOT_FOUND);
  // Tested before the handle table is asked, so a refused request neither creates nor empties a
  // file. CX = 0010h is refused, CX = 0020h passes.
  if (cpu.get(GuestCpu::CX) & DIRECTORY_OR_LABEL_ATTRIBUTES) return fail(cpu, dos_error::ACCESS_DENIED);
  HandleResult result = handles_.create(name);
  if (result.error) return fail(cpu, result.error);
  cpu.set(GuestCpu::AX, static_cast<uint16_t>(result.value));
  return succeed(cpu);
}

ServiceOutcome DosServices::open_file(GuestCpu& cpu) {
  std::string name;
  if (!read_file_name(cpu, name)) return fail(cpu, dos_error::PATH_NOT_FOUND);
  // An empty name is answered here with file not found; create_file leaves it to the name parser.
  if (name.empty()) return fail(cpu, dos_error::FILE_NOT_FOUND);
  HandleResult result = handles_.open(name, cpu.get_low(GuestCpu::AX));
  if (result.error) return fail(cpu, result.error);
  cpu.set(GuestCpu::AX, static_cast<uint16_t>(result.value));
  return succeed(cpu);
}

ServiceOutcome DosServices::close_handle(GuestCpu& cpu) {
  HandleResult result = handles_.close(cpu.get(GuestCpu::BX));
  if (result.error) return fail(cpu, result.error);
  return succeed(cpu);
}

ServiceOutcome DosServices::read_handle(GuestCpu& cpu) {
  uint16_t count = cpu.get(GuestCpu::CX);
  uint32_t address = buffer_address(cpu);
  // Checked before the read, so a stop consumes no input. At FFFF:0000 (FFFF0h) 16 bytes just fit
  // and 17 do not; the 32-bit sum cannot overflow.
  if (address + count > GuestCpu::MEMORY_SIZE) return stop(function_name(0x3F) + ": buffer beyond 1 MB");
  std::vector<uint8_t> buffer(count);
  HandleResult result = handles_.read(cpu.get(GuestCpu::BX), buffer.data(), count);
  if (result.error) return fail(cpu, result.error);
  // Just the bytes received are copied; the rest of the program's buffer keeps its contents.
  cpu.write(address, buffer.data(), result.value);
  cpu.set(GuestCpu::AX, static_cast<uint16_t>(result.value));
  return succeed(cpu);
}

ServiceOutcome DosServices::write_handle(GuestCpu& cpu) {
  uint16_t handle = cpu.get(GuestCpu::BX);
  uint16_t count = cpu.get(GuestCpu::CX);
  // Devices and closed handles go on with a count of 0: handles_.write() answers success or the
  // error for them.
  if (count == 0 && handles_.is_file(handle))
    return stop(function_name(0x40) + ": writing 0 bytes (truncating a file) is not supported");
  std::vector<uint8_t> buffer(count);
  if (!cpu.read(buffer_address(cpu), buffer.data(), count))
    return stop(function_name(0x40) + ": buffer beyond 1 MB");
  HandleResult result = handles_.write(handle, buffer.data(), count);
  if (result.error) return fail(cpu, result.error);
  // May be less than CX when the drive fills up; that is still a success with the carry clear.
  cpu.set(GuestCpu::AX, static_cast<uint16_t>(result.value));
  return succeed(cpu);
}

ServiceOutcome DosServices::seek_handle(GuestCpu& cpu) {
  // CX:DX is a signed 32-bit distance: CX = FFFFh, DX = FFFEh means 2 bytes back.
  int32_t offset = static_cast<int32_t>((static_cast<uint32_t>(cpu.get(GuestCpu::CX)) << 16) |
                                        cpu.get(GuestCpu::DX));
  bool unsupported = false;
  HandleResult result =
      handles_.seek(cpu.get(GuestCpu::BX), cpu.get_low(GuestCpu::AX), offset, unsupported);
  // Tested before the error, because seek() sets an error code along with `unsupported`.
  if (unsupported) return stop(function_name(0x42) + ": the position lies before the start of the file or beyond 2 GB");
  if (result.error) return fail(cpu, result.error);
  // Position 12345h comes back as DX = 0001h, AX = 2345h.
  cpu.set(GuestCpu::AX, static_cast<uint16_t>(result.value & 0xFFFF));
  cpu.set(GuestCpu::DX, static_cast<uint16_t>(result.value >> 16));
  return succeed(cpu);
}
