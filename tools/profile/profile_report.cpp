/*
 * Turns counts of executed instructions into totals by source line and by function, then into text
 * or JSON. profile_of() makes one pass over the counts for the lines and each function's own
 * instructions, then has the image searched for the calls that ran. Those call sites feed
 * InclusiveSums, which groups functions that call each other and shares a callee's total among its
 * callers. Inside the calculation a function is known by its index in info.functions.
 */
#include "profile/profile_report.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include <nlohmann/json.hpp>

#include "dialect/program.h"

namespace {

// A .COM image is loaded at offset 0x100 of its segment, so image[0] is the byte at address 0x100.
constexpr uint32_t ORIGIN = 0x100;
constexpr uint8_t CALL_NEAR = 0xE8;

// One call instruction, not one pair of functions: two calls from the same caller to the same
// callee give two entries, whose counts are added up later.
struct CallSite {
  size_t caller;
  size_t callee;
  uint64_t count;
};

// The near calls among the instructions that ran: each one's caller, its
// target function and how often it ran.
std::vector<CallSite> call_sites(const std::map<uint32_t, uint64_t>& counts, const debug_info::DebugInfo& info,
                                 const debug_info::Index& index, const std::string& image) {
  auto function_number = [&](uint32_t address) -> long {
    const debug_info::Function* f = index.function_at(address);
    return f ? f - info.functions.data() : -1;
  };
  std::vector<CallSite> sites;
  for (const auto& [address, count] : counts) {
    // All three bytes of the call must lie in the image: with 10 bytes, the last address accepted
    // is 0x107.
    if (address < ORIGIN || address + 3 > ORIGIN + image.size()) continue;
    size_t at = address - ORIGIN;
    if (static_cast<uint8_t>(image[at]) != CALL_NEAR) continue;
    uint32_t asm_line = index.asm_line_at(address);
    // An 0xE8 byte counts as a call when its address is the one recorded for its assembly line.
    // Those lines are numbered from 1, so 0 must be passed over before the subtraction.
    if (asm_line == 0 || info.asm_lines[asm_line - 1].address != address) continue;
    uint16_t displacement = static_cast<uint16_t>(static_cast<uint8_t>(image[at + 1]) | static_cast<uint8_t>(image[at + 2]) << 8);
    // The displacement counts from the next instruction and wraps at 64 KiB, which makes backward
    // calls work: at 0x110, displacement 0xFFED gives 0x113 + 0xFFED = 0x10100, masked to 0x100.
    uint32_t target = (address + 3 + displacement) & 0xFFFF;
    long caller = function_number(address), callee = function_number(target);
    if (caller >= 0 && callee >= 0) sites.push_back({static_cast<size_t>(caller), static_cast<size_t>(callee), count});
  }
  return sites;
}

// Functions that call each other in a cycle (recursion) are summed as one:
// the cycle's total is its members' own instructions plus its calls out of
// it, each callee's total taken in the share of the calls into it that the
// call makes; every member of a cycle shows the cycle's total.
class InclusiveSums {
 public:
  // Keeps references, so both vectors must outlive the object. The components must be complete
  // before the calls into them can be counted.
  InclusiveSums(const std::vector<uint64_t>& self, const std::vector<CallSite>& sites) : self_(self), sites_(sites) {
    size_t n = self.size();
    component_.assign(n, NONE);
    index_.assign(n, NONE);
    low_.assign(n, 0);
    on_stack_.assign(n, false);
    for (size_t f = 0; f < n; ++f)
      if (index_[f] == NONE) connect(f);
    calls_in_.assign(components_, 0);
    for (const CallSite& site : sites) {
      // Calls inside a cycle are left out, so that the shares of the calls from outside add up to
      // the whole.
      if (component_[site.caller] != component_[site.callee]) calls_in_[component_[site.callee]] += site.count;
    }
    // A negative value marks a sum not yet worked out; real sums are zero or more.
    sums_.assign(components_, -1.0L);
  }

  uint64_t of(size_t f) { return static_cast<uint64_t>(sum_of(component_[f]) + 0.5L); }

 private:
  static constexpr size_t NONE = ~size_t{0};

  // Tarjan's strongly connected components over the calls.
  void connect(size_t f) {
    index_[f] = low_[f] = next_index_++;
    stack_.push_back(f);
    on_stack_[f] = true;
    for (const CallSite& site : sites_) {
      if (site.caller != f) continue;
      size_t g = site.callee;
      if (index_[g] == NONE) {
        connect(g);
        low_[f] = std::min(low_[f], low_[g]);
      } else if (on_stack_[g]) {
        low_[f] = std::min(low_[f], index_[g]);
      }
    }
    // Only the first function reached in a cycle keeps low_ equal to index_. If A (0) calls B (1)
    // and B calls A, B's low_ becomes 0 and it stays on the stack until A pops both as one
    // component.
    if (low_[f] != index_[f]) return;
    size_t member;
    do {
      member = stack_.back();
      stack_.pop_back();
      on_stack_[member] = false;
      component_[member] = components_;
    } while (member != f);
    ++components_;
  }

  // Components are numbered callees first, so this recursion follows the
  // calls downward and ends.
  long double sum_of(size_t c) {
    if (sums_[c] >= 0) return sums_[c];
    long double sum = 0;
    for (size_t f = 0; f < self_.size(); ++f)
      if (component_[f] == c) sum += static_cast<long double>(self_[f]);
    for (const CallSite& site : sites_) {
      size_t callee = component_[site.callee];
      if (component_[site.caller] != c || callee == c || calls_in_[callee] == 0) continue;
      // With a callee total of 900 and 3 calls into it, a site that ran once adds 300.
      sum += sum_of(callee) * static_cast<long double>(site.count) / static_cast<long double>(calls_in_[callee]);
    }
    return sums_[c] = sum;
  }

  const std::vector<uint64_t>& self_;
  const std::vector<CallSite>& sites_;
  std::vector<size_t> component_, index_, low_, stack_;
  std::vector<bool> on_stack_;
  size_t next_index_ = 0, components_ = 0;
  std::vector<uint64_t> calls_in_;
  std::vector<long double> sums_;
};

std::string share(uint64_t part, uint64_t total) {
  char text[16];
  std::snprintf(text, sizeof text, "%5.1f%%", total ? 100.0 * static_cast<double>(part) / static_cast<double>(total) : 0.0);
  return text;
}

std::string trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  return begin == std::string::npos ? "" : text.substr(begin);
}

}  // namespace

std::map<uint32_t, uint64_t> code_segment_counts(const std::map<uint32_t, uint64_t>& linear, uint32_t code_base) {
  std::map<uint32_t, uint64_t> counts;
  // Added rather than assigned, because two addresses can meet: with code_base 0x1000, both 0x1010
  // and 0x10 become 0x10.
  for (const auto& [address, count] : linear) counts[address >= code_base ? address - code_base : address] += count;
  return counts;
}

Profile profile_of(const std::map<uint32_t, uint64_t>& counts, const debug_info::DebugInfo& info,
                   const std::string& image) {
  debug_info::Index index(info);
  Profile profile;
  std::map<uint32_t, uint64_t> by_line;
  std::vector<uint64_t> self(info.functions.size(), 0);
  for (const auto& [address, count] : counts) {
    profile.total += count;
    by_line[index.source_line_at(address)] += count;
    if (const debug_info::Function* f = index.function_at(address)) self[f - info.functions.data()] += count;
  }
  for (const auto& [line, count] : by_line) profile.lines.push_back({line, count});
  // The map delivers lines in ascending order and the sort is stable, so lines with equal counts
  // stay in source order.
  std::stable_sort(profile.lines.begin(), profile.lines.end(),
                   [](const LineProfile& a, const LineProfile& b) { return a.instructions > b.instructions; });
  std::vector<CallSite> sites = call_sites(counts, info, index, image);
  InclusiveSums inclusive(self, sites);
  for (size_t f = 0; f < info.functions.size(); ++f) {
    const debug_info::Function& function = info.functions[f];
    // The cap keeps a function's share with callees from passing 100%.
    profile.functions.push_back({function.main ? "main program" : function.name, function.line, self[f],
                                 std::min(inclusive.of(f), profile.total)});
  }
  std::stable_sort(profile.functions.begin(), profile.functions.end(),
                   [](const FunctionProfile& a, const FunctionProfile& b) { return a.self > b.self; });
  return profile;
}

std::string profile_text(const Profile& profile, const std::string& source, size_t hot_lines) {
  std::vector<std::string> text_lines = source_lines(source);
  char row[512];
  std::string out = "profile: " + std::to_string(profile.total) + " instructions\n\nhottest lines:\n";
  std::snprintf(row, sizeof row, "%15s %7s %7s  %s\n", "instructions", "share", "line", "text");
  out += row;
  for (size_t i = 0; i < profile.lines.size() && i < hot_lines; ++i) {
    const LineProfile& line = profile.lines[i];
    // Source lines are numbered from 1; a number past the end of the text gets an empty text.
    std::string text = line.line == 0 ? "(outside the source)"
                       : line.line <= text_lines.size() ? trimmed(text_lines[line.line - 1]) : "";
    std::snprintf(row, sizeof row, "%15llu %7s %7u  %s\n", static_cast<unsigned long long>(line.instructions),
                  share(line.instructions, profile.total).c_str(), line.line, text.c_str());
    out += row;
  }
  out += "\nfunctions:\n";
  std::snprintf(row, sizeof row, "%15s %7s %15s %7s  %s\n", "self", "share", "with callees", "share", "function");
  out += row;
  for (const FunctionProfile& f : profile.functions) {
    std::snprintf(row, sizeof row, "%15llu %7s %15llu %7s  %s (line %u)\n", static_cast<unsigned long long>(f.self),
                  share(f.self, profile.total).c_str(), static_cast<unsigned long long>(f.with_callees),
                  share(f.with_callees, profile.total).c_str(), f.name.c_str(), f.line);
    out += row;
  }
  return out;
}

std::string profile_json(const Profile& profile) {
  using Json = nlohmann::ordered_json;
  // Shares here run from 0 to 1, not in percent, and are 0 for an empty profile.
  auto fraction = [&](uint64_t part) { return profile.total ? static_cast<double>(part) / static_cast<double>(profile.total) : 0.0; };
  Json lines = Json::array(), functions = Json::array();
  for (const LineProfile& line : profile.lines)
    lines.push_back({{"line", line.line}, {"instructions", line.instructions}, {"share", fraction(line.instructions)}});
  for (const FunctionProfile& f : profile.functions)
    functions.push_back({{"name", f.name}, {"line", f.line}, {"self", f.self}, {"self_share", fraction(f.self)},
                         {"with_callees", f.with_callees}, {"with_callees_share", fraction(f.with_callees)}});
  Json j = {{"instructions", profile.total}, {"lines", lines}, {"functions", functions}};
  return j.dump(1) + "\n";
}
