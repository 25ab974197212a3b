/*
 * Takes the captured texts of one compiler run apart and describes the first departure from the
 * expected form, or gives an empty string. The console is consumed from the front: progress texts,
 * a line end, then what the exit status allows. The output is cut into lines and walked once,
 * collecting the labels defined and the labels jumped to. Those two sets are compared only after
 * the walk, because a jump may name a later label. Helpers that fill `problem` must have it tested
 * before their result is used.
 */
#include "compiler_checks.h"

#include <cstdint>
#include <set>
#include <vector>

#include "front/console.h"
#include "text/messages.h"

namespace {

constexpr std::string_view MODULE = "SOURCE.VLD";
constexpr std::string_view LABEL_PREFIX_FORM = "@NNNNN: ";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || is_digit(c);
}

// Skips the progress texts at the front of `console`; gives the rest, or an
// error in `problem`.
std::string_view skip_progress(std::string_view console, std::string& problem) {
  // Sixteen bits wide, so the number after 65535 is 0 and a very long source still matches.
  uint16_t expected = 2;
  while (!console.empty() && console.front() == '\r') {
    const std::string text = std::string("\r") + std::string(MODULE) + "(" + std::to_string(expected) + ")";
    if (console.substr(0, text.size()) != text) {
      problem = "progress text for line " + std::to_string(expected) + " expected";
      return console;
    }
    console.remove_prefix(text.size());
    ++expected;
  }
  return console;
}

// Takes the fixed text off the end and checks that the rest is a name of 1 to 15 characters. The
// fixed text alone is refused by the <=, so name.front() has a character to read.
bool is_undefined_function_message(std::string_view text) {
  const std::string suffix = encode_cp866(message_text(Msg::FUNCTION_UNDEFINED));
  if (text.size() <= suffix.size() || text.substr(text.size() - suffix.size()) != suffix) return false;
  std::string_view name = text.substr(0, text.size() - suffix.size());
  if (name.size() > 15 || is_digit(name.front())) return false;
  for (char c : name) {
    if (!is_name_char(c)) return false;
  }
  return true;
}

bool is_compilation_message(std::string_view text) {
  for (const MessageEntry* entry = message_table_begin(); entry != message_table_end(); ++entry) {
    // This text needs a name before it, so it must not match bare.
    if (entry->id == Msg::FUNCTION_UNDEFINED) continue;
    if (text == encode_cp866(entry->text)) return true;
  }
  return is_undefined_function_message(text);
}

// The label number of a "@NNNNN" at `text`, or -1.
int label_at(std::string_view text) {
  // Only the first six characters count: "@00012: nop" gives 12.
  if (text.size() < 6 || text[0] != '@') return -1;
  int value = 0;
  for (int i = 1; i <= 5; ++i) {
    if (!is_digit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The lines are views into `output` without their CR LF, so they last only as long as its text.
// Empty output gives no lines and no problem; check_output refuses it.
std::vector<std::string_view> split_lines(std::string_view output, std::string& problem) {
  std::vector<std::string_view> lines;
  while (!output.empty()) {
    const size_t end = output.find('\n');
    if (end == std::string_view::npos) {
      problem = "the last line has no line end";
      return lines;
    }
    if (end == 0 || output[end - 1] != '\r') {
      problem = "line " + std::to_string(lines.size() + 1) + " does not end in CR LF";
      return lines;
    }
    lines.push_back(output.substr(0, end - 1));
    output.remove_prefix(end + 1);
  }
  return lines;
}

// The label that a jump or call line names, or -1 for other lines.
int target_label(std::string_view text) {
  // The padding belongs to each head, so the label must start right behind it; an operand that is
  // no label gives -1.
  for (std::string_view head : {"jmp     ", "jnz     ", "jz      ", "call    near ptr "}) {
    if (text.substr(0, head.size()) == head) return label_at(text.substr(head.size()));
  }
  return -1;
}

}  // namespace

std::string check_console(std::string_view console, int status) {
  std::string problem;
  std::string_view rest = skip_progress(console, problem);
  if (!problem.empty()) return problem;
  if (rest.empty() || rest.front() != '\n') return "no line end after the progress texts";
  rest.remove_prefix(1);
  if (status == 0) return rest.empty() ? "" : "text after the final line end of a compilation";
  if (status != 2) return "exit status " + std::to_string(status);
  if (!is_compilation_message(rest)) return "the console does not end in a message of the compiler";
  return "";
}

std::string check_output(std::string_view output, bool own_lines_only) {
  std::string problem;
  const std::vector<std::string_view> lines = split_lines(output, problem);
  if (!problem.empty()) return problem;
  if (lines.empty() || lines.front() != "        code    segment") return "the first line is not the segment head";
  if (lines.back() != "        end     @00001") return "the last line is not the end line";
  std::set<int> defined;
  std::set<int> targets;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::string where = "line " + std::to_string(i + 1);
    // Without this test the substr below would throw on a shorter line. Exactly eight characters
    // pass, with an empty text.
    if (line.size() < LABEL_PREFIX_FORM.size()) return where + " is shorter than its prefix";
    const std::string_view text = line.substr(LABEL_PREFIX_FORM.size());
    if (line.substr(0, 8) != "        ") {
      const int label = label_at(line);
      // Refuses label 0 as well as the -1 of a malformed number, since 0 is the placeholder.
      if (label <= 0 || line.substr(6, 2) != ": ") return where + " has a malformed prefix";
      if (!defined.insert(label).second) return where + " defines label " + std::to_string(label) + " again";
    }
    if (own_lines_only) {
      const int target = target_label(text);
      if (target == 0) return where + " still holds a placeholder";
      if (target > 0) targets.insert(target);
    }
  }
  for (int target : targets) {
    if (!defined.count(target)) return "label " + std::to_string(target) + " is used but not defined";
  }
  return "";
}
