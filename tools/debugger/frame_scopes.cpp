/*
 * Lists what a stopped frame can see, finds the object an expression designates there, and gives
 * registers and flags as text. Variables become views by way of linear addresses: parameters and
 * locals from the frame's bp in the stack segment, globals from a data segment worked out from cs.
 * A designator's first name is searched in those same lists, so it can only find what the scopes
 * show at the frame's line. The fields and indexes after it are then followed one by one, each
 * step starting from the view the last one gave.
 */
#include "debugger/frame_scopes.h"

#include <cctype>
#include <charconv>
#include <string_view>

#include "dosrun/hex_text.h"

namespace debugger {

namespace {

// The generated program's head puts its data segment 64 KB above its code.
constexpr uint16_t DATA_SEGMENT_DISTANCE = 0x1000;

bool in_scope_at(const debug_info::Variable& local, uint32_t line) {
  return line == 0 || ((local.line == 0 || local.line <= line) && (local.end_line == 0 || line <= local.end_line));
}

// The object named `name` (without its "@"s) in the frame's scopes; the
// innermost of a name declared twice.
std::optional<View> named_view(const std::string& name, const Frame& frame, const cpu8086::Cpu& cpu,
                               const debug_info::DebugInfo& info) {
  // The order decides which object hides another: a local comes before a parameter of the same
  // name, and both before a global.
  for (Scope scope : {LOCALS, PARAMETERS, GLOBALS}) {
    std::vector<View> views = scope_views(scope, frame, cpu, info);
    // Views stand in declaration order, so going backwards meets the later of two equal names
    // first.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
      if (it->name.substr(it->name.find_first_not_of('@')) == name) return *it;
  }
  return std::nullopt;
}

// The element number written between brackets, spaces around it allowed;
// none for anything but decimal digits or for a number no array reaches.
std::optional<uint32_t> element_number(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  // Empty or blank brackets end here, so the trimming below has at least one character to find.
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  uint32_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Both tests are needed: "4294967296" overflows and sets the error, while "12x" parses as 12 and
  // is caught only because end stops short of the text's end. "-1" fails too, as number is
  // unsigned.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

}  // namespace

std::vector<View> scope_views(Scope scope, const Frame& frame, const cpu8086::Cpu& cpu,
                              const debug_info::DebugInfo& info) {
  std::vector<View> views;
  cpu8086::Registers r = cpu.registers();
  // Segments count in units of 16 bytes, so 0x1000 is 64 KB: cs 0x0200 gives 0x1200. Working from
  // cs makes the globals' addresses independent of what ds holds at the stop.
  uint16_t data = static_cast<uint16_t>(r.cs + DATA_SEGMENT_DISTANCE);
  auto on_stack = [&](const debug_info::Variable& v) {
    // The sum is cut to 16 bits and so wraps within the stack segment: bp 0xFFFE with offset 4
    // gives 0x0002.
    return view_of(v, cpu8086::linear(r.ss, static_cast<uint16_t>(frame.bp + v.offset)));
  };
  // A frame without a known function gives no parameters and no locals; its globals are still
  // listed.
  if (scope == PARAMETERS && frame.function)
    for (const auto& p : frame.function->parameters) views.push_back(on_stack(p));
  if (scope == LOCALS && frame.function)
    for (const auto& l : frame.function->locals)
      if (in_scope_at(l, frame.line)) views.push_back(on_stack(l));
  if (scope == GLOBALS)
    for (const auto& g : info.globals) views.push_back(view_of(g, cpu8086::linear(data, static_cast<uint16_t>(g.offset))));
  return views;
}

std::optional<View> resolve_designator(const std::string& expression, const Frame& frame, cpu8086::Cpu& cpu,
                                       const debug_info::Index& index, const debug_info::DebugInfo& info) {
  size_t at = 0;
  while (at < expression.size() && (expression[at] == '@' || std::isspace(static_cast<unsigned char>(expression[at])))) ++at;
  // Reads from `at` and moves it past the name; the result is empty, and `at` unmoved, when no
  // name character stands there.
  auto read_name = [&] {
    size_t begin = at;
    while (at < expression.size() && (std::isalnum(static_cast<unsigned char>(expression[at])) || expression[at] == '_')) ++at;
    return expression.substr(begin, at - begin);
  };
  std::string name = read_name();
  if (name.empty()) return std::nullopt;
  std::optional<View> view = named_view(name, frame, cpu, info);
  Values values(cpu, index);
  // For "@a.b[2]" the view goes from a to its field b to element 2. A step that yields no view
  // ends the loop, and the result is then none.
  while (view && at < expression.size()) {
    if (expression[at] == '.') {
      ++at;
      std::string field = read_name();
      view = values.field(*view, field);
    } else if (expression[at] == '[') {
      // The first closing bracket ends the index, and only a plain number may stand between:
      // "a[b[1]]" is refused.
      size_t close = expression.find(']', at);
      if (close == std::string::npos) return std::nullopt;
      std::optional<uint32_t> number = element_number(std::string_view(expression).substr(at + 1, close - at - 1));
      if (!number) return std::nullopt;
      view = values.element(*view, *number);
      at = close + 1;
    } else if (std::isspace(static_cast<unsigned char>(expression[at]))) {
      ++at;
    } else {
      return std::nullopt;
    }
  }
  // The view now bears the name of its last step, so the whole expression as typed replaces it.
  if (view) view->name = expression;
  return view;
}

std::vector<std::pair<const char*, uint16_t>> register_values(const cpu8086::Registers& r) {
  return {{"AX", r.ax}, {"BX", r.bx}, {"CX", r.cx}, {"DX", r.dx}, {"SI", r.si}, {"DI", r.di}, {"BP", r.bp},
          {"SP", r.sp}, {"CS", r.cs}, {"DS", r.ds}, {"ES", r.es}, {"SS", r.ss}, {"IP", r.ip}};
}

std::vector<const char*> flag_names(uint16_t flags) {
  const std::pair<uint16_t, const char*> bits[] = {
      {cpu8086::OVERFLOW, "OF"}, {cpu8086::DIRECTION, "DF"}, {cpu8086::INTERRUPT_ENABLE, "IF"},
      {cpu8086::TRAP, "TF"},     {cpu8086::SIGN, "SF"},      {cpu8086::ZERO, "ZF"},
      {cpu8086::AUXILIARY, "AF"}, {cpu8086::PARITY, "PF"},   {cpu8086::CARRY, "CF"}};
  std::vector<const char*> names;
  for (const auto& [bit, name] : bits)
    if (flags & bit) names.push_back(name);
  return names;
}

// Bits without a name in the table show only in the digits, as bit 1 does in 0246. With no named
// flag set, the parentheses are left out.
std::string flag_letters(uint16_t flags) {
  std::string text;
  for (const char* name : flag_names(flags)) text += std::string(text.empty() ? "" : " ") + name;
  return hex(flags, 4) + (text.empty() ? "" : " (" + text + ")");
}

}  // namespace debugger
