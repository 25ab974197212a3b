// The core without its recompiler: every block is interpreted.
#include "cpu8086/recompiler.h"

namespace cpu8086 {

struct Recompiler::Impl {};

const bool Recompiler::AVAILABLE = false;

Recompiler::Recompiler() : threshold_(threshold_from_environment(NEVER)) {}
Recompiler::~Recompiler() = default;

bool Recompiler::run(State&, Block&, const Op*, uint32_t, uint64_t, uint64_t&) { return false; }

bool Recompiler::run_head(State&, const Op*, uint64_t, uint64_t&) { return false; }

}  // namespace cpu8086
