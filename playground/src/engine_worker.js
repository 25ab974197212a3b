// A module Web Worker holding one engine. The page starts two: one compiles
// as the source changes, the other runs programs, so compiling stays live
// while a program runs; Stop terminates the running one.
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
import { createEngine } from './engine.js';
// The engine's emscripten output, bundled into this worker by build.mjs.
import createVeldrinModule from './veldrin_engine.js';

const SOURCE_NAME = 'PROG.VLD';
// What a run shows of its output and of its standard error, in characters:
// a runaway program writes tens of megabytes, more than a page can lay out.
const SHOWN_OUTPUT = 1 << 20;
let engine = null;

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
  const compiled = engine.compile(source, SOURCE_NAME);
  let assembled = null;
  let result = null;
  if (compiled.status === 0) {
    assembled = engine.assemble(compiled.asmBytes, source);
    let shown = 0;
    const onProgress = ({ instructions, output }) => {
      const part = output.slice(0, Math.max(0, SHOWN_OUTPUT - shown));
      shown += part.length;
      self.postMessage({ type: 'progress', instructions, output: part });
    };
    const options = { limit, tail, stdin: new TextEncoder().encode(stdin), onProgress };
    // A profiled run builds the source again, with its debug information.
    if (assembled.ok) result = profile ? engine.runProfiled(source, options) : engine.run(assembled.com, options);
  }
  const ms = performance.now() - started;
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
      self.postMessage({ type: 'ready' });
    } catch (error) {
      self.postMessage({ type: 'failed', error: String(error) });
    }
    return;
  }
  const answer = data.type === 'compile' ? compileSource : runProgram;
  try {
    self.postMessage(answer(data));
  } catch (error) {
    self.postMessage({ type: data.type === 'compile' ? 'compiled' : 'ran', id: data.id, error: String(error) });
  }
};
