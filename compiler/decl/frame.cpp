/*
 * Keeps the layout of the body being compiled in one shared frame state. Entering a body resets
 * that state and empties the locals table; for a function it then gives the parameters their BP
 * offsets. Locals are allocated after that, because their limit test counts the result and the
 * parameters too.
 */
#include "decl/frame.h"

#include "compilation.h"
#include "decl/sizes.h"
#include "decl/tables.h"
#include "front/arithmetic.h"
#include "front/diagnostics.h"

namespace {

// Bytes between BP and the first parameter: the saved BP and the return address.
constexpr uint16_t LINKAGE_SIZE = 4;

void start_frame(uint16_t function, uint16_t result_size) {
  frame() = FrameState{};
  frame().current_function = function;
  frame().result_size = result_size;
  tables().locals.truncate(0);
}

void lay_out_parameters(const FunctionEntry& function) {
  // Two passes, because an offset needs the total. The first stores the running sum up to and
  // including the parameter's own slot: slots of 2 and 4 bytes give 2 and 6. The second turns
  // these into 6 - 2 + 4 = 8 and 6 - 6 + 4 = 4.
  for (uint16_t i = function.first_param; i < function.end_param; ++i) {
    ParamEntry& param = tables().params[i];
    frame().params_size = add_saturating(frame().params_size, slot_size(param.type, param.ref_level));
    if (add_saturating(frame().params_size, add_saturating(frame().result_size, LINKAGE_SIZE)) > SIZE_LIMIT) {
      fatal_error(Msg::SEGMENT_OVERFLOW);
    }
    param.offset = frame().params_size;
    frame().parameter_names |= NameKey::of_padded(param.name.text).mask_bit();
  }
  for (uint16_t i = function.first_param; i < function.end_param; ++i) {
    tables().params[i].offset = static_cast<uint16_t>(frame().params_size - tables().params[i].offset + LINKAGE_SIZE);
  }
}

}  // namespace

void enter_main_program_frame() { start_frame(MAIN_PROGRAM, 0); }

void enter_function_frame(uint16_t index) {
  const FunctionEntry& function = tables().functions[index];
  start_frame(index, complete_object_size(function.type, function.ref_level));
  lay_out_parameters(function);
}

uint16_t allocate_local(uint16_t size) {
  frame().locals_size = add_saturating(frame().locals_size, round_up_to_even(size));
  uint16_t fixed = add_saturating(add_saturating(frame().result_size, LINKAGE_SIZE), frame().params_size);
  if (add_saturating(fixed, frame().locals_size) > SIZE_LIMIT) fatal_error(Msg::SEGMENT_OVERFLOW);
  // frame_size only rises here, while locals_size gives the position. With 4 bytes in use, a
  // 3-byte local takes a 4-byte slot and gets distance 8.
  if (frame().frame_size < frame().locals_size) frame().frame_size = frame().locals_size;
  return frame().locals_size;
}

bool in_function_body() { return frame().current_function != MAIN_PROGRAM; }
