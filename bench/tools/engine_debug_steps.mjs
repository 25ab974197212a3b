// node engine_debug_steps.mjs ENGINE.js STEP_PROGRAM.vld STEP_LINE STEPS
//
// The playground's side of debugger_speed.sh's step figure: the run
// worker's debug session (playground/src/worker_debug_session.js) on the
// built WebAssembly engine, in node: a breakpoint at STEP_LINE, then STEPS
// "next" commands, each timed from the command to its "stopped" message
// (the whole answer: frames, scopes, registers, the values changed).
// Prints "next MEDIAN_MS MAX_MS".
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { createEngine } from '../../playground/src/engine.js';
import { createDebugSession } from '../../playground/src/worker_debug_session.js';

const [engineJs, stepProgram, stepLine, steps] = process.argv.slice(2);
const engine = await createEngine({ moduleUrl: pathToFileURL(path.resolve(engineJs)).href });
let stopped = null;
const { handle, end } = createDebugSession(engine, (message) => {
  if (message.type === 'stopped') stopped?.(message);
});
const nextStop = () => new Promise((resolve) => { stopped = resolve; });

let stop = nextStop();
handle({ type: 'debug', id: 1, source: readFileSync(stepProgram, 'utf8'), breakpoints: [Number(stepLine)], asmBreakpoints: [] });
await stop;
const times = [];
for (let i = 0; i < Number(steps); ++i) {
  stop = nextStop();
  const start = performance.now();
  handle({ type: 'debugCommand', command: 'next' });
  await stop;
  times.push(performance.now() - start);
}
end();
times.sort((a, b) => a - b);
console.log(`next ${times[Math.floor(times.length / 2)].toFixed(2)} ${times.at(-1).toFixed(2)}`);
