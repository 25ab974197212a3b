/*
 * Rebuilds the calls from words saved on the stack, only peeking at memory. One pair of values,
 * the caller's BP and the return address, is carried along. The first pair is found according to
 * how far into its function the stop lies; each turn of the loop then makes a frame of the pair
 * and reads the next.
 */
#include "debugger/stack_frames.h"

namespace debugger {

namespace {

uint16_t stack_word(const cpu8086::Cpu& cpu, uint16_t ss, uint16_t offset) {
  return static_cast<uint16_t>(cpu.peek(cpu8086::linear(ss, offset)) |
                               cpu.peek(cpu8086::linear(ss, static_cast<uint16_t>(offset + 1))) << 8);
}

bool at_return(const cpu8086::Cpu& cpu, uint16_t cs, uint16_t ip) {
  uint8_t opcode = cpu.peek(cpu8086::linear(cs, ip));
  return opcode == 0xC2 || opcode == 0xC3;
}

}  // namespace

std::vector<Frame> call_chain(const cpu8086::Cpu& cpu, uint16_t stop_ip, const debug_info::Index& index,
                              size_t limit) {
  cpu8086::Registers r = cpu.registers();
  std::vector<Frame> frames;
  Frame top{stop_ip, r.bp, index.source_line_at(stop_ip), index.function_at(stop_ip)};
  uint16_t caller_bp = 0, return_ip = 0;
  bool frameless = top.function && (stop_ip == top.function->address || at_return(cpu, r.cs, stop_ip));
  // With SP at FFE0h, pushing BP would store it at FFDEh, so SP-2 is the BP this frame will have
  // or had.
  if (frameless) {
    // The return address is at SP; BP is still (or again) the caller's.
    top.bp = static_cast<uint16_t>(r.sp - 2);
    caller_bp = r.bp;
    return_ip = stack_word(cpu, r.ss, r.sp);
  } else if (top.function && stop_ip == top.function->address + 1) {
    top.bp = r.sp;  // BP pushed, not yet moved
    caller_bp = r.bp;
    return_ip = stack_word(cpu, r.ss, static_cast<uint16_t>(r.sp + 2));
  } else {
    caller_bp = stack_word(cpu, r.ss, r.bp);
    return_ip = stack_word(cpu, r.ss, static_cast<uint16_t>(r.bp + 2));
  }
  frames.push_back(top);
  while (frames.size() < limit && frames.back().function && !frames.back().function->main) {
    const debug_info::Function* caller = index.function_at(return_ip);
    // The stack grows down, so a caller's BP must be higher; this also ends the walk on a looping
    // chain.
    if (!caller || caller_bp <= frames.back().bp) break;
    // The return address may already begin another line; the byte before it still belongs to the
    // call.
    frames.push_back({return_ip, caller_bp, index.source_line_at(static_cast<uint16_t>(return_ip - 1)), caller});
    uint16_t bp = caller_bp;
    caller_bp = stack_word(cpu, r.ss, bp);
    return_ip = stack_word(cpu, r.ss, static_cast<uint16_t>(bp + 2));
  }
  return frames;
}

}  // namespace debugger
