// Array and pointer indices. The indices of an array combine into a
// row-major element number in SI, which is scaled into a byte offset in DI
// (the operand becomes indexed). A pointer index, in BX, is scaled and added
// to the pointer's offset in ES:DI.
#pragma once

#include <cstdint>

#include "codegen/operand.h"

// After: the index's value is in BX, a byte widened to a word.
void load_index(const Operand& index);

// SI = BX: the element number after the first dimension.
void start_element_number();
// SI = SI * count + BX: the element number, one dimension further.
void add_dimension(uint16_t count);
// The element number in SI becomes a byte offset in DI for elements of
// `element_size` bytes, added to an index op already has; op is then indexed.
void index_by_element_number(Operand& op, uint16_t element_size);

// The index in BX scaled to `element_size`, the pointer op holds loaded
// into ES:DI and the offset added to DI; op then describes the element.
void index_pointer(Operand& op, uint16_t element_size);
