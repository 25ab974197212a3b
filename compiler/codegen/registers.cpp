// Register tracking: the push and pop lines of AX, DX, SI, DI and ES, and
// the record of which values wait on the save stack.
#include "codegen/registers.h"

#include <string_view>

#include "compilation.h"
#include "front/diagnostics.h"
#include "front/writer.h"

namespace {

struct RegisterLines {
  StoredLine push;
  StoredLine pop;
};

// Indexed by register number.
constexpr RegisterLines REGISTER_LINES[REGISTER_COUNT] = {
    {"push    AX", "pop     AX"},
    {"push    DX", "pop     DX"},
    {"push    SI", "pop     SI"},
    {"push    DI", "pop     DI"},
    {"push    ES", "pop     ES"},
};

}  // namespace

void start_register_tracking() {
  for (uint8_t& flag : registers().reg_live) flag = 0;
  registers().save_count = 0;
}

void push_live_register(uint16_t r) {
  emit_stored_line(REGISTER_LINES[r].push);
  // The push is already written when the stack turns out to be full.
  if (registers().save_count >= SAVE_STACK_MAX) fatal_error(Msg::OUT_OF_MEMORY);
  registers().save_stack[registers().save_count++] = r;
  clear_live(r);
}

void pop_registers_down_to(uint16_t r) {
  // Pops come off the top only, so every register pushed after r comes back
  // first; none of them may hold a needed value at this point.
  while (!is_live(r)) {
    if (registers().save_count == 0) internal_error();
    uint16_t top = registers().save_stack[--registers().save_count];
    if (is_live(top)) internal_error();
    emit_stored_line(REGISTER_LINES[top].pop);
    set_live(top);
  }
}
