// The first step of both tools: veldrin compiles the source, with its
// console shown on the tool's display as it runs; at the end the display
// explains the message, if any, against the source.
#pragma once

#include <string>

#include "pipeline/console_display.h"
#include "pipeline/source_files.h"

// Runs "veldrin ARGUMENT" in `directory` ("" for the current one) and gives
// its exit status, or STATUS_TOOL_FAILURE when it cannot be run.
int compile_with_veldrin(const std::string& argument, const std::string& directory, const SourceFiles& files,
                         ConsoleDisplay& display);
