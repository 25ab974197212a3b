// node debugger_speed.mjs BUILD PROGRAM.vld NEVER_LINE STEP_PROGRAM.vld STEP_LINE STEPS
//
// The debug adapter's side of debugger_speed.sh, through the protocol's test
// client (tests/dap's npm packages): the seconds from configurationDone to
// the program's exit with no breakpoint and with one on NEVER_LINE (a line
// never reached), then on STEP_PROGRAM a breakpoint at STEP_LINE and STEPS
// "next" requests, each timed from the request to its "stopped" event.
// Prints "free S", "breakpoint S" and "next MEDIAN_MS MAX_MS".
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../tests/dap/package.json'));
const { DebugClient } = require('@vscode/debugadapter-testsupport');
const [build, program, neverLine, stepProgram, stepLine, steps] = process.argv.slice(2);

async function client() {
  const c = new DebugClient('env', path.join(build, 'tools', 'veldrin-debug'), 'veldrin',
                            { env: { ...process.env, VELDRIN_BUILD: build } });
  c.defaultTimeout = 3600 * 1000;
  await c.start();
  return c;
}

async function runToEnd(lines) {
  const c = await client();
  await c.initializeRequest();
  await c.launchRequest({ program });
  await c.setBreakpointsRequest({ source: { path: program }, breakpoints: lines.map((line) => ({ line })) });
  const exited = Promise.race([
    c.waitForEvent('exited'),
    c.waitForEvent('stopped').then(() => { throw new Error(`the program stopped: line ${neverLine} is reached`); }),
  ]);
  const start = process.hrtime.bigint();
  await c.configurationDoneRequest();
  await exited;
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  await c.stop();
  return seconds;
}

async function nextTimes() {
  const c = await client();
  await c.hitBreakpoint({ program: stepProgram }, { path: stepProgram, line: Number(stepLine) });
  const times = [];
  for (let i = 0; i < Number(steps); ++i) {
    const stopped = c.waitForEvent('stopped');
    const start = process.hrtime.bigint();
    await c.nextRequest({ threadId: 1 });
    await stopped;
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  await c.stop();
  times.sort((a, b) => a - b);
  return { median: times[Math.floor(times.length / 2)], max: times[times.length - 1] };
}

console.log(`free ${(await runToEnd([])).toFixed(2)}`);
console.log(`breakpoint ${(await runToEnd([Number(neverLine)])).toFixed(2)}`);
const next = await nextTimes();
console.log(`next ${next.median.toFixed(2)} ${next.max.toFixed(2)}`);
process.exit(0);  // the test client keeps the event loop alive
