// What a stopped program shows in one frame of its call chain: the scopes
// (its parameters, its locals in scope at the frame's line, the program's
// globals, the registers) and a designator read in that frame. Shared by
// veldrin-debug's session and the playground's engine.
//
// A designator is a name behind any number of "@", then fields (".name")
// and indexes ("[N]"); a field goes through references as the language
// does. The name is looked up in the locals, then the parameters, then the
// globals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cpu8086/cpu.h"
#include "debugger/stack_frames.h"
#include "debugger/values.h"
#include "debuginfo/debug_info.h"

namespace debugger {

enum Scope { PARAMETERS = 1, LOCALS, GLOBALS, REGISTERS };

// The objects of a scope other than REGISTERS in `frame`, in declaration
// order.
std::vector<View> scope_views(Scope scope, const Frame& frame, const cpu8086::Cpu& cpu,
                              const debug_info::DebugInfo& info);

// The object `expression` designates in `frame`, named `expression`; none
// when it designates nothing there.
std::optional<View> resolve_designator(const std::string& expression, const Frame& frame, cpu8086::Cpu& cpu,
                                       const debug_info::Index& index, const debug_info::DebugInfo& info);

// The registers by name, AX to IP, in the order a panel shows them.
std::vector<std::pair<const char*, uint16_t>> register_values(const cpu8086::Registers& registers);

// The flags set in FLAGS, by their two letters, O D I T S Z A P C.
std::vector<const char*> flag_names(uint16_t flags);
// FLAGS as four hex digits and the flags set: "0246 (IF ZF PF)".
std::string flag_letters(uint16_t flags);

}  // namespace debugger
