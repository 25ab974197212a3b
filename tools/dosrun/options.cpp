/*
 * Turns dosrun's argument words into a RunOptions, or into an error text when a word is unusable.
 * parse_options walks the words once, left to right, and hands numeric values to the small parsers
 * above it, which answer nullopt for bad input so that the caller words the message. The first
 * problem ends the parse, and no partly filled options come back with an error.
 */
#include "dosrun/options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

const char* const USAGE_TEXT =
    "usage: dosrun [--count] [--limit N] [--time-limit S] [--root DIR] [--disk-limit N]\n"
    "              [--profile FILE] [--] PROGRAM.COM [ARGS...]\n"
    "Runs a DOS .COM program; ARGS are its command tail.\n"
    "  --count          write the number of instructions executed to standard error\n"
    "  --limit N        stop after N instructions (default: no limit)\n"
    "  --time-limit S   stop after S seconds (default: 60; 0 for no limit)\n"
    "  --root DIR       the folder that is the program's drive C: (default: the\n"
    "                   current folder)\n"
    "  --disk-limit N   bytes the program may write to files, with K, M or G for\n"
    "                   1024, 1024^2, 1024^3 (default: 32M; 0 for no limit)\n"
    "  --profile FILE   write how often the instruction at each address ran, as\n"
    "                   JSON, to FILE (veldrin-run --profile reads it)\n"
    "  -h, --help       show this text\n"
    "  --version        show the version\n"
    "The program sees only the files beneath the root: its names are DOS names\n"
    "(8.3, any letter case, \\ or /), \"..\" never leads above the root, symbolic\n"
    "links are not followed, CON, NUL, AUX and PRN are devices, and a write past\n"
    "the disk limit is cut short as on a full disk.\n"
    "Exit status: the program's; 3 when the run stops at something dosrun does not\n"
    "serve or a fault; 124 at a limit; 125 when dosrun cannot start the run.\n";

namespace {

// Digits are checked first because strtoull by itself would accept leading blanks and a sign, and
// would wrap "-1" to a huge value. A number beyond 64 bits is caught by errno, which is therefore
// cleared before the call.
std::optional<uint64_t> parse_count(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return static_cast<uint64_t>(value);
}

// A whole number of bytes, with an optional K, M or G (of 1024).
std::optional<uint64_t> parse_size(const std::string& text) {
  static const std::string units = "KMG";
  size_t unit = text.empty() ? std::string::npos : units.find(static_cast<char>(std::toupper(text.back())));
  // A lone "K" leaves an empty string here, which parse_count refuses.
  auto count = parse_count(unit == std::string::npos ? text : text.substr(0, text.size() - 1));
  if (!count) return std::nullopt;
  // Each unit is ten more bits: for "4M" the index is 1, the shift 20 and the result 4194304.
  unsigned shift = unit == std::string::npos ? 0 : 10 * static_cast<unsigned>(unit + 1);
  // Refuses a count whose high bits the shift would push out, instead of wrapping to a small
  // limit.
  if (*count > (UINT64_MAX >> shift)) return std::nullopt;
  return *count << shift;
}

std::optional<uint64_t> parse_seconds_as_microseconds(const std::string& text) {
  // Keeps out what strtod would also take: signs, exponents, hexadecimal, "inf" and "nan".
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  double seconds = std::strtod(text.c_str(), &end);
  // "1.2.3" stops strtod at the second point, and "." converts nothing, so both fail on *end. The
  // upper bound keeps the product at 1e15, well within llround's range; "0.5" gives 500000.
  if (*end != '\0' || !std::isfinite(seconds) || seconds > 1e9) return std::nullopt;
  return static_cast<uint64_t>(std::llround(seconds * 1e6));
}

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& args) {
  RunOptions options;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    // An empty word or a single "-" counts as the program name.
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return {options, ""};
    }
    if (arg == "--version") {
      options.version = true;
      return {options, ""};
    }
    if (arg == "--count") {
      options.count = true;
      continue;
    }
    // Whatever passes this test takes a value, and the last else below relies on it to mean
    // --time-limit; a new option needs a branch there too.
    if (arg != "--limit" && arg != "--time-limit" && arg != "--root" && arg != "--disk-limit" && arg != "--profile")
      return {std::nullopt, "unknown option " + arg};
    if (i + 1 >= args.size()) return {std::nullopt, arg + " needs a value"};
    // The next word is taken as it stands, even if it begins with "-".
    const std::string& value = args[++i];
    if (arg == "--profile") {
      if (value.empty()) return {std::nullopt, "--profile needs a file"};
      options.profile_path = value;
    } else if (arg == "--root") {
      if (value.empty()) return {std::nullopt, "--root needs a folder"};
      options.root = value;
    } else if (arg == "--disk-limit") {
      auto limit = parse_size(value);
      if (!limit) return {std::nullopt, "--disk-limit needs a number of bytes (K, M or G after it for 1024s)"};
      options.disk_limit = *limit;
    } else if (arg == "--limit") {
      auto limit = parse_count(value);
      // Zero is refused because instruction_limit uses it for no limit.
      if (!limit || *limit == 0) return {std::nullopt, "--limit needs a whole number of instructions above 0"};
      options.instruction_limit = *limit;
    } else {
      auto limit = parse_seconds_as_microseconds(value);
      if (!limit) return {std::nullopt, "--time-limit needs a number of seconds"};
      options.time_limit_us = *limit;
    }
  }
  if (i >= args.size()) return {std::nullopt, "no program given"};
  options.program = args[i];
  options.arguments.assign(args.begin() + static_cast<long>(i) + 1, args.end());
  return {options, ""};
}
