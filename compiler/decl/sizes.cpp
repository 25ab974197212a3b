/*
 * Gives an object's size in bytes: 4 for a reference, else the size in the type table.
 */
#include "decl/sizes.h"

#include "compilation.h"
#include "decl/tables.h"
#include "front/diagnostics.h"

namespace {

constexpr uint16_t REFERENCE_SIZE = 4;

}  // namespace

uint16_t object_size(uint16_t type, uint16_t ref_level) {
  return ref_level > 0 ? REFERENCE_SIZE : tables().types[type].size;
}

uint16_t complete_object_size(uint16_t type, uint16_t ref_level) {
  // A reference passes even when its type is still undefined, since its size does not depend on
  // it.
  if (ref_level == 0 && !tables().types[type].defined) fatal_error(Msg::NOT_DEFINED);
  return object_size(type, ref_level);
}
