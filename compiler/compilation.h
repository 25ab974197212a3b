// All the state of one compilation in one object: the reader, the writer,
// the console, the tables, the frame of the body being compiled, the
// statement compilers' state, register tracking, the code generator's labels
// and the calls waiting for their callee's body, and the observer. A new Compilation is in the initial
// state, so compilations run one after another, or side by side on
// different threads, with nothing reset by hand.
//
// The layers reach the compilation they work for through the accessors
// below: compile() makes a Compilation in its thread's room for one
// (ThreadCompilation) for as long as it runs, and every layer's functions
// work on that one.
#pragma once

#include <new>

#include "codegen/codegen_state.h"
#include "codegen/register_state.h"
#include "compile_observer.h"
#include "decl/frame.h"
#include "decl/tables.h"
#include "front/console_state.h"
#include "front/reader_state.h"
#include "front/writer_state.h"
#include "parse/statement_state.h"

struct Compilation {
  ReaderState reader;
  WriterState writer;
  ConsoleState console;
  Tables tables;
  FrameState frame;
  StatementState statements;
  RegisterState registers;
  CodegenState codegen;
  CompileObserver* observer = nullptr;  // none: nothing is gathered for one
};

// Each thread has room for one Compilation, in which a ThreadCompilation
// object constructs one; the layers work on it through the accessors below.
// Its place is fixed for the thread and known at link time (the compiler's
// code links into executables only), so reaching it costs what reaching a
// global variable costs. A program that compiles on one thread only (the
// veldrin command, built with VELDRIN_ONE_THREAD) has the one room in
// static storage instead: a member's address is then a constant, and no
// register holds the thread's base.
struct CompilationStorage {
  alignas(Compilation) unsigned char bytes[sizeof(Compilation)] = {};
};
#ifdef VELDRIN_ONE_THREAD
extern constinit CompilationStorage compilation_storage;
#else
extern thread_local constinit CompilationStorage compilation_storage [[gnu::tls_model("local-exec")]];
#endif

inline Compilation& the_compilation() {
  return *std::launder(reinterpret_cast<Compilation*>(compilation_storage.bytes));
}

// The compilation of this thread, in its initial state, for the life of the
// object; one at a time on each thread (a second one at the same time
// throws std::logic_error).
class ThreadCompilation {
 public:
  ThreadCompilation();
  ~ThreadCompilation();
  ThreadCompilation(const ThreadCompilation&) = delete;
  ThreadCompilation& operator=(const ThreadCompilation&) = delete;
  Compilation& operator*() const { return the_compilation(); }
  Compilation* operator->() const { return &the_compilation(); }
};

inline ReaderState& reader() { return the_compilation().reader; }
inline WriterState& writer() { return the_compilation().writer; }
inline ConsoleState& console() { return the_compilation().console; }
inline Tables& tables() { return the_compilation().tables; }
inline FrameState& frame() { return the_compilation().frame; }
inline StatementState& statement_state() { return the_compilation().statements; }
inline RegisterState& registers() { return the_compilation().registers; }
inline CodegenState& codegen() { return the_compilation().codegen; }
inline CallPatchTable& call_patches() { return the_compilation().codegen.call_patches; }
inline CompileObserver* observer() { return the_compilation().observer; }
