// The frame of the body being compiled: whose body it is (a function, or
// the main program) and the sizes that lay out its parameters above BP and
// its locals below. The declaration compilers lay out the parameters; the
// statement compiler allocates the locals and reads the sizes for "return"
// and the frame entry.
#pragma once

#include <cstdint>

// current_function of the main program's body.
constexpr uint16_t MAIN_PROGRAM = 0xFFFF;

struct FrameState {
  uint16_t current_function = MAIN_PROGRAM;  // a function table index, or MAIN_PROGRAM
  uint16_t result_size = 0;
  uint16_t params_size = 0;
  uint16_t locals_size = 0;  // extent of the locals in scope
  uint16_t frame_size = 0;   // the largest extent the body reached
  uint64_t parameter_names = 0;  // the mask bits (NameKey::mask_bit) of the parameters' names
};

// The frame of the main program: no result, no parameters, no locals yet.
void enter_main_program_frame();
// The frame of function `index`: its result size, and each parameter at
// BP + 4 + total - (s1 + ... + sk) for slots s of 2 or 4 bytes, the first
// parameter highest, and the mask of their names. An incomplete result type
// ends with "Не опpеделено", parameters beyond one segment with
// "Переполнение сегмента".
void enter_function_frame(uint16_t index);

// Allocates an object of `size` bytes below the locals so far, in a slot
// rounded up to even; the result, the return address, the saved BP, the
// parameters and the locals must fit in one segment. Gives the new local's
// distance below BP.
uint16_t allocate_local(uint16_t size);

bool in_function_body();
