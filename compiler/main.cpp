// veldrin NAME: compiles NAME.VLD into NAME.ASM.
#include <csignal>

#include "driver.h"

int main(int argc, char** argv) {
  // A file-size limit must end in the compiler's own write error, not a signal.
  std::signal(SIGXFSZ, SIG_IGN);
  return run_compiler(argc, argv);
}
