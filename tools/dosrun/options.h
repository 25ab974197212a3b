// The command line of dosrun:
//   dosrun [--count] [--limit N] [--time-limit S] [--root DIR]
//          [--disk-limit N] [--profile FILE] [--] PROGRAM.COM [ARGS...]
//   dosrun -h | --help | --version
// Options stop at the program name; everything after it is the program's.
// A word that begins with "-" before it is an option ("--" lets a program's
// name begin with one).
// --limit N: stop after N instructions (N >= 1; default none). --time-limit
// S: stop after S seconds (a decimal fraction is allowed; 0 means no limit;
// default 60). --root DIR: the folder that is the program's drive (default
// the current one). --disk-limit N: the bytes the program may write to
// files, N a whole number with an optional K, M or G (of 1024); 0 means no
// limit; default 32M. --profile FILE: the run's execution profile, written
// to FILE.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dosrun/machine.h"

struct RunOptions {
  bool help = false;  // -h, --help: nothing else is looked at
  bool version = false;  // --version: nothing else is looked at
  bool count = false;
  uint64_t instruction_limit = 0;  // 0: none
  uint64_t time_limit_us = 60'000'000;  // 0: none
  std::string root = ".";
  uint64_t disk_limit = DEFAULT_DISK_LIMIT;  // 0: none
  std::string profile_path;  // "": no profile
  std::string program;
  std::vector<std::string> arguments;
};

struct ParsedOptions {
  std::optional<RunOptions> options;
  std::string error;  // when options is empty
};

ParsedOptions parse_options(const std::vector<std::string>& args);

extern const char* const USAGE_TEXT;
