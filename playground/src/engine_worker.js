// A module Web Worker holding one engine. The page starts two: one compiles
// as the source changes, the other runs programs, so compiling stays live
// while a program runs; Stop terminates the running one (a debug session
// may instead be ended by its own 'stop').
//
// Messages in:  { type: 'init', wasmBytes }
//               { type: 'compile', id, source }
//               { type: 'run', id, source, limit, stdin, tail, profile }
//                 (stdin as text: the program reads its UTF-8 bytes;
//                 profile true: the run counts its instructions, and its
//                 result carries engine.runProfiled's profile)
// Messages out: { type: 'ready' } | { type: 'failed', error }  (after init)
//               { type: 'compiled', id, result, ms }
//               { type: 'progress', instructions, output }  (while a program
//                 runs: the count so far, the output since the last one,
//                 within what a run shows)
//               { type: 'ran', id, compiled, assembled, result, ms }
// A run compiles the source itself and stops at the first step that fails:
// assembled and result are then null. When the engine throws, the answer
// carries { error } in place of the results.
//
// The debugger (worker_debug_session.js), one session at a time; a new
// 'debug' or a 'run' ends the one before. The program runs in slices, and
// the messages below are taken between them, also while it runs.
// In:   { type: 'debug', id, source, limit, stdin, tail, breakpoints,
//         asmBreakpoints, stopOnEntry, profile }  compiles, assembles and
//         starts the program (breakpoints: source lines; asmBreakpoints:
//         .ASM lines); it then runs to its first stop, or stops at once with
//         stopOnEntry; with profile, each stop and the result carry the
//         profile so far
//       { type: 'debugCommand', command }  'continue', 'next', 'stepIn',
//         'stepOut' at a stop; 'pause' while running; 'stop' ends the
//         session at any time
//       { type: 'setBreakpoints', breakpoints, asmBreakpoints }  replaces
//         both sets, also while running
//       { type: 'children', ref }  the children of a variable's ref
//       { type: 'scopes', frame }  the scopes of another frame (0 the
//         innermost)
//       { type: 'memory', address | variable, length, frame }  bytes at a
//         linear address (a number, or a text: decimal, 0x.., ..h, or
//         SSSS:OOOO in hex) or at a variable (a designator: "p.x",
//         "grid[2]", read in `frame`); length 0: the variable's size, or 64
// Out:  { type: 'breakpoints', verified: { source, asm } }  after 'debug'
//         and 'setBreakpoints': for each line asked for, { requested,
//         line (where it went), verified, message (when moved or not
//         verified) }
//       { type: 'stopped', reason, description, line, asmLine,
//         instructions, frames, scopes, registers, flags, changed, output,
//         ms }
//         reason 'entry', 'breakpoint', 'step', 'pause' or 'exception'
//         (description: the fault's message, as a run's: a divide error,
//         a jump into memory that holds no code, a stack that wrapped; the
//         next command ends the run there); line and asmLine the source and
//         .ASM lines of the stop (0: none); frames [{ name, line, asmLine,
//         address }] innermost first; scopes { parameters, locals, globals }
//         of the innermost frame, each a list of variables { name, type,
//         value, ref (> 0: has children, until the program runs again),
//         changed }; registers { AX, BX, CX, DX, SI, DI, BP, SP, CS, DS, ES,
//         SS, IP } as numbers; flags { value, text, set: ['ZF', ...] };
//         changed: the names of the registers and of the scopes' variables
//         whose values changed since the last stop; output: written since
//         the last message; ms: from the command to this answer, in the
//         worker
//       { type: 'progress', instructions, output }  while running, as a
//         run's
//       { type: 'children', ref, variables } | { type: 'children', ref, error }
//       { type: 'scopes', frame, scopes } | { ..., error }
//       { type: 'memory', address, bytes, variable: { name, type } } | {
//         type: 'memory', error }  (address linear, bytes a Uint8Array,
//         variable only when asked for one)
//       { type: 'ran', id, compiled, assembled, result, ms }  at the end, as
//         a run's: when it fails to compile or assemble, when the program
//         ends (a command after a fault ends it too, its result 'stopped'
//         with the fault's message), or at the instruction limit ('limit')
//       { type: 'ran', id, compiled, assembled, result: null, stopped: true,
//         instructions, output }  after 'stop' (output: since the last
//         message)
import { createEngine } from './engine.js';
// The engine's emscripten output, bundled into this worker by build.mjs.
import createVeldrinModule from './veldrin_engine.js';
import { createDebugSession } from './worker_debug_session.js';

const SOURCE_NAME = 'PROG.VLD';
// What a run shows of its output and of its standard error, in characters:
// a runaway program writes tens of megabytes, more than a page can lay out.
const SHOWN_OUTPUT = 1 << 20;
let engine = null;
let debugSession = null;
const DEBUG_MESSAGES = new Set(['debug', 'debugCommand', 'setBreakpoints', 'children', 'scopes', 'memory']);

// The run's answer for the page: the image and the raw bytes stay here, and
// the texts are cut to SHOWN_OUTPUT, their whole lengths kept beside them.
function shownResult(result) {
  const { output, errors } = result;
  return {
    ...result, outputBytes: undefined, files: undefined,
    output: output.slice(0, SHOWN_OUTPUT), outputLength: output.length,
    errors: errors.slice(0, SHOWN_OUTPUT), errorsLength: errors.length,
  };
}

function runProgram({ id, source, limit, stdin = '', tail = '', profile = false }) {
  const started = performance.now();
  let shown = 0;
  const onProgress = ({ instructions, output }) => {
    const part = output.slice(0, Math.max(0, SHOWN_OUTPUT - shown));
    shown += part.length;
    self.postMessage({ type: 'progress', instructions, output: part });
  };
  const options = { limit, tail, stdin: new TextEncoder().encode(stdin), onProgress };
  let compiled, assembled, result = null;
  if (profile) {
    // A profiled run builds the source with its debug information, which
    // answers for the compile and the assembly too.
    ({ compiled, assembled, ...result } = engine.runProfiled(source, options));
  } else {
    compiled = engine.compile(source, SOURCE_NAME);
    assembled = compiled.status === 0 ? engine.assemble(compiled.asmBytes, source) : null;
    if (assembled?.ok) result = engine.run(assembled.com, options);
  }
  const ms = performance.now() - started;
  if (!assembled?.ok) result = null;
  // The image is the worker's own: it need not travel back.
  if (assembled) assembled = { ...assembled, com: undefined };
  if (result) result = shownResult(result);
  return { type: 'ran', id, compiled: { ...compiled, asm: undefined, asmBytes: undefined }, assembled, result, ms };
}

function compileSource({ id, source }) {
  const started = performance.now();
  const result = engine.compile(source, SOURCE_NAME);
  return { type: 'compiled', id, result, ms: performance.now() - started };
}

self.onmessage = async ({ data }) => {
  if (data.type === 'init') {
    try {
      engine = await createEngine({ wasmBytes: data.wasmBytes, moduleFactory: createVeldrinModule });
      debugSession = createDebugSession(engine, (message) => self.postMessage(message), { shownOutput: SHOWN_OUTPUT, shownResult });
      self.postMessage({ type: 'ready' });
    } catch (error) {
      self.postMessage({ type: 'failed', error: String(error) });
    }
    return;
  }
  if (DEBUG_MESSAGES.has(data.type)) {
    try {
      debugSession.handle(data);
    } catch (error) {
      self.postMessage({ type: 'ran', id: data.id, error: String(error) });
    }
    return;
  }
  if (data.type === 'run') debugSession.end();
  const answer = data.type === 'compile' ? compileSource : runProgram;
  try {
    self.postMessage(answer(data));
  } catch (error) {
    self.postMessage({ type: data.type === 'compile' ? 'compiled' : 'ran', id: data.id, error: String(error) });
  }
};
