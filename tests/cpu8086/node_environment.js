// Run before the core's test program under node: the program's environment
// is node's (emscripten gives a program a fixed one of its own), so that
// CPU8086_TRANSLATE_AFTER and googletest's GTEST_* variables reach it.
Module['preRun'] = [].concat(Module['preRun'] || [], () => Object.assign(ENV, process.env));
