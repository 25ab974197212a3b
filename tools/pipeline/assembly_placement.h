// Where the tools keep the .ASM that veldrin wrote in their work directory:
// beside the source, where veldrin itself writes it, when that folder can be
// written; else, when its permissions refuse it, beside the .COM
// (veldrin-build); else in a temporary folder of its own that is left in
// place. When it is not beside the source, a line on standard error says
// where it is. Any other failure (a full disk, a signal) is reported as a
// failure to create the .ASM.
#pragma once

#include <string>

#include "pipeline/source_files.h"

// Writes `assembly` to the first place that takes it; `com_path` is "" when
// there is no .COM to stand beside. Gives the path written, or "" when it
// could not be written (the reason is printed): at once for a failure other
// than the folder's permissions, else when even the temporary folder failed.
std::string keep_assembly(const std::string& assembly, const SourceFiles& files, const std::string& com_path);
