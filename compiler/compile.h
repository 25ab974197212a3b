// The compiler's entry point: one compilation of one source, from a name as
// the command line gives it ("prog", "dir/prog.txt": upper-cased, ".VLD"
// added when it has no extension, the output beside it as NAME.ASM), or
// from its bytes in memory under such a name, with its outcome as data. The console bytes are those the `veldrin` command
// prints; the .ASM is written to disk, whole or, after an error, as far as
// the compilation came. Every call starts from the initial state.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "compile_observer.h"
#include "text/messages.h"

struct CompileInput {
  std::string name;
  // The source's bytes, read in place of the file NAME.VLD (which then need
  // not exist) as that file would be read; they stay valid during the call.
  // The name still gives the output's name and the progress text.
  std::optional<std::string_view> source;
  // Told of each line written and each declaration; none: nothing is gathered.
  CompileObserver* observer = nullptr;
  // Takes the console bytes as they are written, in pieces; when empty they
  // are gathered in CompileResult::console instead.
  std::function<void(std::string_view bytes)> console;
};

struct CompileResult {
  int status = 0;  // 0 compiled, 1 the source not found or the output not creatable, 2 a compilation error or a write error
  // The message the compilation ended with (status 1 and 2), and for a
  // function called and never given a body its name, printed in front of it.
  std::optional<Msg> message;
  std::string message_subject;
  // Status 2: the source line being read when the error was found (1-based),
  // the 1-based column in it (of the token in hand when it starts on that
  // line), and the line's text as read (no line end, CRs dropped).
  uint64_t line = 0;
  uint32_t column = 0;
  std::string line_text;
  std::string console;      // the console bytes, unless CompileInput::console took them
  std::string output_path;  // the host path of the .ASM written (also a partial one), "" when none
};

CompileResult compile(const CompileInput& input);
