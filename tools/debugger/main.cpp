// veldrin-debug: a debug adapter for Veldrin programs, speaking the Debug
// Adapter Protocol on standard input and output (an editor starts it and
// talks to it; see docs/debugging.md). It builds the program a launch names
// with debug information and runs it in dosrun's machine.
#include <signal.h>
#include <unistd.h>

#include "common/command_conventions.h"
#include "debugger/protocol.h"
#include "debugger/session.h"

namespace {

const char* const USAGE =
    "usage: veldrin-debug\n"
    "\n"
    "A debug adapter for Veldrin programs: an editor starts it and speaks the\n"
    "Debug Adapter Protocol with it on standard input and output. A launch\n"
    "request names the program (\"program\": \"PROG.VLD\") and may give \"args\"\n"
    "(its command tail), \"stdin\" (a file for its standard input) and \"cwd\".\n"
    "The program is built with debug information (PROG.ASM, PROG.COM and\n"
    "PROG.DBG beside the source) and run in dosrun's machine.\n"
    "\n"
    "  -h, --help  show this text\n"
    "  --version   show the version\n";

}  // namespace

int main(int argc, char** argv) {
  OperandLine line = read_operands(argc, argv, "veldrin-debug", USAGE, {});
  if (line.status >= 0) return line.status;
  ::signal(SIGPIPE, SIG_IGN);  // a client gone away ends the session at the next read
  debugger::MessageReader reader(STDIN_FILENO);
  debugger::MessageWriter writer(STDOUT_FILENO);
  debugger::Session session(reader, writer);
  session.serve();
  return 0;
}
