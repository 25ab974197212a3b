// The answers of engine_compile and engine_assemble (compile_entry.cpp and
// assemble_entry.cpp list their fields), for those entries and for a build
// with debug information (debug_program_build.h), which gives the same
// answers for its own compilation instead of the page compiling again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compile.h"
#include "vasm/assembler.h"

// `source_lines`: the source line of .ASM line N at index N - 1.
void add_compile_answer(const CompileResult& result, const std::string& source, const std::string& name,
                        const std::vector<uint32_t>& source_lines);
// Assembles `assembly`, compiled from `source`, and answers for it.
Assembly add_assemble_answer(const std::string& assembly, const std::string& source);
