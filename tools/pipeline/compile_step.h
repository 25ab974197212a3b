// The first step of both tools: the compiler, in this process, compiles a
// copy of the source in the tool's work directory, so that the .ASM it
// writes lands there whatever the source's folder allows, with its console
// (the bytes veldrin prints) shown on the tool's display as it runs; at the
// end the display says what it has to say about the outcome.
#pragma once

#include <string>

#include "compile_observer.h"
#include "pipeline/console_display.h"
#include "pipeline/source_files.h"
#include "pipeline/work_directory.h"

// Before compiling: refuses a source that the argument names ambiguously
// and a work directory that could not be made, with a message. Gives the
// status to end with, or -1 when the compilation can go on.
int refusal_before_compiling(const std::string& argument, const SourceFiles& files, const WorkDirectory& work);

// Copies the source into `work` under its own name and compiles it there as
// "veldrin NAME" would, telling `observer` (none: nullptr) what the compiler
// tells. Gives the compiler's status (veldrin's exit status),
// STATUS_FILE_FAILURE when the source cannot be copied, or
// STATUS_TOOL_FAILURE when the work directory cannot be entered.
int compile_in_work_directory(const std::string& work, const SourceFiles& files, ConsoleDisplay& display,
                              CompileObserver* observer = nullptr);
