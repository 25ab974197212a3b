// How a refused line of the assembly text is reported: the refusing tool's
// message, which names the .ASM line, then the line of the source whose
// `asm` statement it came from, as "PROG.VLD:12: TEXT" (nothing more when
// the compiler wrote that line itself).
#pragma once

#include <string>

#include "pipeline/assembly_steps.h"
#include "pipeline/console_display.h"
#include "pipeline/source_files.h"

void report_refusal(const AssemblyOutcome& outcome, const std::string& assembly, const SourceFiles& files,
                    const ConsoleDisplay& display);
