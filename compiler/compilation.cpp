#include "compilation.h"

#include <stdexcept>

#ifdef VELDRIN_ONE_THREAD
constinit CompilationStorage compilation_storage;
#else
thread_local constinit CompilationStorage compilation_storage [[gnu::tls_model("local-exec")]];
#endif

namespace {

thread_local bool compilation_exists = false;

}  // namespace

// Default-initialised in place: the buffers start as they are, the rest as
// the members' initialisers set it.
ThreadCompilation::ThreadCompilation() {
  if (compilation_exists) throw std::logic_error("a compilation is already running on this thread");
  new (compilation_storage.bytes) Compilation;
  compilation_exists = true;
}

ThreadCompilation::~ThreadCompilation() {
  the_compilation().~Compilation();
  compilation_exists = false;
}
