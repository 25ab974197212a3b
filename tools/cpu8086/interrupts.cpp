// The interrupt entry every interrupt goes through, and the raising of one
// by an instruction: to the host when it intercepts the vector, through the
// vector table otherwise (see state.h).
#include "cpu8086/state.h"

namespace cpu8086 {

void enter_interrupt(State& s, uint8_t vector) {
  push(s, flags_word(s.flags));
  push(s, s.sr[CS]);
  push(s, s.ip);
  set_flag(s.flags, INTERRUPT_ENABLE, false);
  set_flag(s.flags, TRAP, false);
  uint16_t entry = static_cast<uint16_t>(vector * 4);
  s.ip = static_cast<uint16_t>(s.mem[entry] | s.mem[entry + 1] << 8);
  s.sr[CS] = static_cast<uint16_t>(s.mem[entry + 2] | s.mem[entry + 3] << 8);
}

void raise_interrupt(State& s, const Op& op, uint8_t vector) {
  if (interrupt_would_wrap(s, op, vector)) return;
  if (s.intercepted[vector]) {
    stop_run(s, op, Stop::INTERRUPT, next_ip(s, op), vector);
    return;
  }
  s.ip = next_ip(s, op);
  enter_interrupt(s, vector);
  s.leave = LEAVE_SET;
}

}  // namespace cpu8086
