/*
 * Turns a DebugInfo into JSON text and JSON text back into a DebugInfo, through the nlohmann
 * library. Writing builds one JSON tree from small helpers and then lays it out as text; reading
 * parses the text and picks the members out by name. The helpers come in pairs, *_json to write
 * and *_of to read, and the two sides of a pair must use the same keys. The reading helpers report
 * a problem by throwing, and from_json_text turns the exception into an error message.
 */
#include "debuginfo/debug_info_json.h"

#include <nlohmann/json.hpp>

namespace debug_info {

namespace {

using Json = nlohmann::ordered_json;

// Keys come out in the order listed here, because Json is the ordered variant of the library's
// type. A key added here also needs a line in variable_of.
Json variable_json(const Variable& v) {
  Json j = {{"name", v.name}, {"type", v.type}, {"ref_level", v.ref_level}, {"dimensions", v.dimensions},
            {"offset", v.offset}, {"size", v.size}, {"line", v.line}};
  // Zero is the default of these two, so it is left out to keep the text small; variable_of puts
  // the 0 back when the key is missing.
  if (v.end_line != 0) j["end_line"] = v.end_line;
  if (v.section != 0) j["section"] = v.section;
  return j;
}

// Starting from Json::array() makes an empty list come out as [], where a default Json would be
// null.
Json variables_json(const std::vector<Variable>& variables) {
  Json list = Json::array();
  for (const Variable& v : variables) list.push_back(variable_json(v));
  return list;
}

// The library reads a braced list of pairs as an object when each pair begins with a string, so
// every entry here must keep the form {"key", value}.
Json function_json(const Function& f) {
  return {{"name", f.name},         {"main", f.main},
          {"line", f.line},         {"end_line", f.end_line},
          {"label", f.label},
          {"address", f.address},   {"body", f.body},
          {"end", f.end},           {"frame_size", f.frame_size},
          {"params_size", f.params_size}, {"parameters", variables_json(f.parameters)},
          {"locals", variables_json(f.locals)}, {"result", variable_json(f.result)}};
}

// at() throws when a key is missing and get() when the value has an unsuitable type, so a
// malformed variable ends the whole read. Only the two keys that variable_json may omit are read
// with a default.
Variable variable_of(const nlohmann::json& j) {
  Variable v;
  v.name = j.at("name").get<std::string>();
  v.type = j.at("type").get<std::string>();
  v.ref_level = j.at("ref_level").get<uint32_t>();
  v.dimensions = j.at("dimensions").get<std::vector<uint32_t>>();
  v.offset = j.at("offset").get<int32_t>();
  v.size = j.at("size").get<uint32_t>();
  v.line = j.at("line").get<uint32_t>();
  v.end_line = j.value("end_line", 0u);
  v.section = j.value("section", 0u);
  return v;
}

std::vector<Variable> variables_of(const nlohmann::json& list) {
  std::vector<Variable> variables;
  for (const auto& j : list) variables.push_back(variable_of(j));
  return variables;
}

Function function_of(const nlohmann::json& j) {
  Function f;
  f.name = j.at("name").get<std::string>();
  f.main = j.at("main").get<bool>();
  f.line = j.at("line").get<uint32_t>();
  f.end_line = j.at("end_line").get<uint32_t>();
  f.label = j.at("label").get<std::string>();
  f.address = j.at("address").get<uint32_t>();
  f.body = j.at("body").get<uint32_t>();
  f.end = j.at("end").get<uint32_t>();
  f.frame_size = j.at("frame_size").get<uint32_t>();
  f.params_size = j.at("params_size").get<uint32_t>();
  f.parameters = variables_of(j.at("parameters"));
  f.locals = variables_of(j.at("locals"));
  f.result = variable_of(j.at("result"));
  return f;
}

// The version is checked before the other members are read, so a text in another format is refused
// for its version and not for some member it lacks.
DebugInfo info_of(const nlohmann::json& j) {
  DebugInfo info;
  info.version = j.at("version").get<int>();
  if (info.version != FORMAT_VERSION)
    throw std::runtime_error("version " + std::to_string(info.version) + " is not " +
                             std::to_string(FORMAT_VERSION));
  info.source = j.at("source").get<std::string>();
  info.assembly = j.at("assembly").get<std::string>();
  info.program = j.at("program").get<std::string>();
  info.strings = j.at("strings").get<uint32_t>();
  // The order of the list carries meaning: the entry at index N - 1 describes line N of the .ASM,
  // so entries must not be dropped or sorted.
  for (const auto& line : j.at("lines"))
    info.asm_lines.push_back(
        {line.at("source").get<uint32_t>(), line.at("address").get<uint32_t>(), line.at("length").get<uint32_t>()});
  for (const auto& t : j.at("types"))
    info.types.push_back({t.at("name").get<std::string>(), t.at("size").get<uint32_t>(),
                          t.at("structure").get<bool>(), variables_of(t.at("fields"))});
  info.globals = variables_of(j.at("globals"));
  for (const auto& f : j.at("functions")) info.functions.push_back(function_of(f));
  return info;
}

// One member per line at the top, one item per line in each list: a file
// that reads line by line and stays small.
std::string readable_text(const Json& j) {
  // Only the top level and the lists directly under it are broken into lines; deeper values stay
  // compact.
  std::string text = "{";
  bool first = true;
  for (const auto& [key, value] : j.items()) {
    text += first ? "\n " : ",\n ";
    first = false;
    // Dumping the key as a JSON string supplies its quotes and escapes.
    text += Json(key).dump() + ": ";
    // Single values and empty lists fit on the line of their key.
    if (!value.is_array() || value.empty()) {
      text += value.dump();
      continue;
    }
    text += "[";
    // The comma goes before each item but the first, so none trails: two items give "[", two lines
    // indented by two blanks with a comma after the first, then " ]".
    for (size_t i = 0; i < value.size(); ++i) text += (i ? ",\n  " : "\n  ") + value[i].dump();
    text += "\n ]";
  }
  return text + "\n}\n";
}

}  // namespace

// The strings must be valid UTF-8: dump() throws on other bytes, and that exception reaches the
// caller.
std::string to_json_text(const DebugInfo& info) {
  Json lines = Json::array();
  for (const AsmLine& line : info.asm_lines)
    lines.push_back({{"source", line.source_line}, {"address", line.address}, {"length", line.length}});
  Json types = Json::array();
  for (const Type& t : info.types)
    types.push_back({{"name", t.name}, {"size", t.size}, {"structure", t.structure}, {"fields", variables_json(t.fields)}});
  Json functions = Json::array();
  for (const Function& f : info.functions) functions.push_back(function_json(f));
  Json j = {{"version", info.version}, {"source", info.source},   {"assembly", info.assembly},
            {"program", info.program}, {"strings", info.strings}, {"lines", lines},
            {"types", types},          {"globals", variables_json(info.globals)}, {"functions", functions}};
  return readable_text(j);
}

// Does not throw for bad input: syntax errors, missing members and a wrong version all derive from
// std::exception. The info is assigned only after info_of has returned, so on failure it stays
// empty and `error` holds the reason.
ReadResult from_json_text(const std::string& text) {
  ReadResult result;
  try {
    result.info = info_of(nlohmann::json::parse(text));
  } catch (const std::exception& error) {
    result.error = error.what();
  }
  return result;
}

}  // namespace debug_info
