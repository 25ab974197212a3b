// What engine_run and the debug session's end say of a run, in one form:
// the command tail made of the page's text, the fields of a run's outcome,
// and the quota of bytes a run may write to the in-memory file system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dosrun/machine.h"
#include "scratch_directory.h"

// The in-memory file system lives in the page's memory: a run may add this
// much to it, less than a native run's disk.
constexpr uint64_t ENGINE_DISK_LIMIT = 16ull << 20;

// The command tail dosrun makes of the words of `text` (split at blanks and
// tabs, as a shell splits plain words); none when it is too long.
std::optional<std::string> command_tail_of(std::string_view text);

// Why a run with a tail too long does not start.
std::string tail_too_long();
// The answer of a run that does not start, for `message`: nothing ran.
// Returns dosrun's status for it.
int answer_not_started(const std::string& message);

//   kind          "exited", "limit" or "stopped"
//   status        dosrun's exit status for the run
//   instructions  the number executed
//   message       dosrun's message when the run did not exit
//   disk_full     1 when a write was cut short or refused because the quota
//                 was spent, else 0
//   disk_limit    the quota, in bytes
void add_run_result(const RunResult& result, uint64_t disk_limit);

//   output        standard output, the bytes; output_text decoded to UTF-8
//   errors        standard error decoded to UTF-8
void add_run_streams(const std::string& output, const std::string& errors);

//   file:NAME     each file `directory` holds at the end that is not a
//                 staged file unchanged
void add_written_files(const ScratchDirectory& directory);
