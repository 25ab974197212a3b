// The run worker's debugger (worker_debug_session.js) on the built engine,
// under node's test runner: whole sessions driven by the worker's messages,
// the answers checked as the page reads them. The programs are in
// programs/; their line numbers are named here.
//
// usage: VELDRIN_ENGINE=build/wasm/veldrin_engine.js node --test debug_session.test.mjs
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { afterEach, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { createEngine } from '../../playground/src/engine.js';
import { createDebugSession } from '../../playground/src/worker_debug_session.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const engine = await createEngine({ moduleUrl: pathToFileURL(path.resolve(process.env.VELDRIN_ENGINE)).href });
const program = (name) => readFileSync(path.join(here, 'programs', name), 'utf8');

// recursion.vld
const FACT_TEST = 20;      // if n <= 1 then
const FACT_RECURSE = 23;   // return n * fact(n - 1);
const MAIN_FIRST = 27;     // origin.x = 3;
const MAIN_CALL = 30;      // put_digit(fact(3));
const MAIN_LAST = 31;      // put_digit(4);

// A check that fails leaves its session open, and an open session's
// channel would keep node from ending: each is ended after its check.
const openSessions = [];
afterEach(() => openSessions.splice(0).forEach((end) => end()));

// A session on the worker's logic: send() hands it a message, next(type)
// resolves with the next answer of that type; output gathers what the
// answers say was written.
function session() {
  const waiting = [];
  const posted = [];
  let output = '';
  const take = () => {
    for (let i = 0; i < waiting.length; ++i) {
      const at = posted.findIndex((m) => m.type === waiting[i].type);
      if (at < 0) continue;
      waiting.splice(i--, 1)[0].resolve(posted.splice(at, 1)[0]);
    }
  };
  const { handle, end } = createDebugSession(engine, (message) => {
    if (typeof message.output === 'string' && message.type !== 'ran') output += message.output;
    posted.push(message);
    take();
  });
  openSessions.push(end);
  return {
    send: (message) => handle(message),
    next: (type) => new Promise((resolve) => {
      waiting.push({ type, resolve });
      take();
    }),
    output: () => output,
    end,
  };
}

async function started(source, options = {}) {
  const s = session();
  s.send({ type: 'debug', id: 1, source, limit: 0, stdin: '', tail: '', breakpoints: [], asmBreakpoints: [], ...options });
  return s;
}

const command = (s, name) => {
  s.send({ type: 'debugCommand', command: name });
  return s.next('stopped');
};
const parameter = (stop, name) => stop.scopes.parameters.find((v) => v.name === name);

test('a breakpoint in a recursive function stops at each depth with the parameter of that depth', async () => {
  const s = await started(program('recursion.vld'), { breakpoints: [FACT_TEST] });
  const { verified } = await s.next('breakpoints');
  assert.deepEqual(verified.source.map(({ line, verified: ok }) => ({ line, ok })), [{ line: FACT_TEST, ok: true }]);
  const depths = [];
  let stop = await s.next('stopped');
  for (let n = 3; n >= 1; --n) {
    assert.equal(stop.reason, 'breakpoint');
    assert.equal(stop.line, FACT_TEST);
    depths.push({ n: parameter(stop, 'n').value, frames: stop.frames.map((f) => f.name) });
    if (n > 1) stop = await command(s, 'continue');
  }
  assert.deepEqual(depths, [
    { n: '3', frames: ['fact', 'main program'] },
    { n: '2', frames: ['fact', 'fact', 'main program'] },
    { n: '1', frames: ['fact', 'fact', 'fact', 'main program'] },
  ]);
  // The callers stand at their calls, on the source and the .ASM side, and
  // each shows its own parameter.
  assert.deepEqual(stop.frames.slice(1).map((f) => f.line), [FACT_RECURSE, FACT_RECURSE, MAIN_CALL]);
  assert.ok(stop.frames.every((f) => f.asmLine > 0));
  const callers = [];
  for (const frame of [1, 2, 3]) {
    s.send({ type: 'scopes', frame });
    callers.push((await s.next('scopes')).scopes.parameters.map((v) => v.value));
  }
  assert.deepEqual(callers, [['2'], ['3'], []]);
  s.send({ type: 'scopes', frame: 4 });
  assert.match((await s.next('scopes')).error, /no frame 4/);
  s.send({ type: 'setBreakpoints', breakpoints: [], asmBreakpoints: [] });
  await s.next('breakpoints');
  s.send({ type: 'debugCommand', command: 'continue' });
  const ran = await s.next('ran');
  assert.equal(ran.result.kind, 'exited');
  assert.equal(ran.result.output, '64');
});

test('step in enters a call, step out returns from it, and next passes a call on its line', async () => {
  const s = await started(program('recursion.vld'), { breakpoints: [MAIN_CALL] });
  let stop = await s.next('stopped');
  assert.equal(stop.line, MAIN_CALL);
  stop = await command(s, 'stepIn');
  assert.deepEqual([stop.reason, stop.line, stop.frames[0].name], ['step', FACT_TEST, 'fact']);
  assert.equal(parameter(stop, 'n').value, '3');
  // next goes line by line in this frame (the if's end holds a jump of its own)
  for (let steps = 0; stop.line !== FACT_RECURSE && steps < 3; ++steps) {
    stop = await command(s, 'next');
    assert.equal(stop.frames.length, 2);
  }
  assert.equal(stop.line, FACT_RECURSE);
  // next over the recursive call stays in this frame: n is still 3
  stop = await command(s, 'stepIn');
  assert.deepEqual([stop.line, stop.frames.length, parameter(stop, 'n').value], [FACT_TEST, 3, '2']);
  stop = await command(s, 'stepOut');
  assert.deepEqual([stop.frames.length, stop.frames[0].name, parameter(stop, 'n').value], [2, 'fact', '3']);
  stop = await command(s, 'stepOut');
  assert.deepEqual([stop.frames.length, stop.frames[0].name], [1, 'main program']);
  stop = await command(s, 'next');
  assert.deepEqual([stop.reason, stop.line], ['step', MAIN_LAST]);
  assert.equal(s.output(), '6', 'the call passed printed its digit');
  s.end();
});

test('at a stop a structure and an array expand, and memory reads at a variable or an address', async () => {
  const s = await started(program('recursion.vld'), { breakpoints: [MAIN_CALL] });
  const stop = await s.next('stopped');
  const globals = Object.fromEntries(stop.scopes.globals.map((v) => [v.name, v]));
  assert.deepEqual([globals.origin.type, globals.origin.value, globals.grid.type, globals.grid.value],
    ['point', '{...}', 'word[3]', '[3]']);
  s.send({ type: 'children', ref: globals.origin.ref });
  const fields = await s.next('children');
  assert.deepEqual(fields.variables.map((v) => [v.name, v.type, v.value]), [['x', 'byte', '3'], ['y', 'word', '500']]);
  s.send({ type: 'children', ref: globals.grid.ref });
  const elements = await s.next('children');
  assert.deepEqual(elements.variables.map((v) => [v.name, v.value]), [['grid[0]', '0'], ['grid[1]', '7'], ['grid[2]', '0']]);
  s.send({ type: 'memory', variable: 'origin.y' });
  const field = await s.next('memory');
  assert.deepEqual([field.variable, [...field.bytes]], [{ name: 'origin.y', type: 'word' }, [500 & 0xff, 500 >> 8]]);
  s.send({ type: 'memory', address: `0x${(field.address - 1).toString(16)}`, length: 3 });
  const around = await s.next('memory');
  assert.deepEqual([...around.bytes], [3, 500 & 0xff, 500 >> 8]);
  // A segment and offset read the same byte as the linear address.
  const segment = stop.registers.CS + 0x1000;
  const offset = field.address - segment * 16;
  s.send({ type: 'memory', address: `${segment.toString(16)}:${offset.toString(16)}`, length: 2 });
  assert.deepEqual([...(await s.next('memory')).bytes], [500 & 0xff, 500 >> 8]);
  // What a person may type: a bad element number, an address past the
  // memory's end or with a sign is refused, and the engine goes on.
  for (const [message, error] of [
    [{ ref: 999 }, /no variables under reference 999/],
    [{ variable: 'nothing' }, /neither an address nor a variable/],
    [{ variable: 'grid[ ]' }, /neither an address nor a variable/],
    [{ variable: 'grid[1 2]' }, /neither an address nor a variable/],
    [{ variable: 'grid[99999999999999999999]' }, /neither an address nor a variable/],
    [{ variable: 'grid[4294967296]' }, /neither an address nor a variable/],
    [{ address: '0x100000' }, /"0x100000" is beyond the machine's memory/],
    [{ address: '1048576' }, /beyond the machine's memory/],
    [{ address: '-1' }, /neither an address nor a variable/],
    [{ address: '0x0x10' }, /neither an address nor a variable/],
  ]) {
    s.send({ type: message.ref ? 'children' : 'memory', ...message });
    assert.match((await s.next(message.ref ? 'children' : 'memory')).error, error);
  }
  s.end();
});

test('a variable whose name reads as a hexadecimal number with an h is read as the variable', async () => {
  const source = 'word beach;\nbegin\n  beach = 4660;\nend\n';
  const s = await started(source, { breakpoints: [4] });
  await s.next('stopped');
  s.send({ type: 'memory', variable: 'beach' });
  const answer = await s.next('memory');
  assert.deepEqual([answer.variable, [...answer.bytes]], [{ name: 'beach', type: 'word' }, [0x34, 0x12]]);
  s.send({ type: 'memory', address: '1Fh', length: 1 });
  assert.equal((await s.next('memory')).address, 0x1f);
  s.end();
});

test('values changed since the last stop are marked, and registers among them', async () => {
  const s = await started(program('recursion.vld'), { stopOnEntry: true });
  const entry = await s.next('stopped');
  // Before the first instruction the start-up code runs: no source line
  // is its own, only its .ASM line.
  assert.deepEqual([entry.reason, entry.changed, entry.line, entry.frames[0].line], ['entry', [], 0, 0]);
  assert.ok(entry.asmLine > 0);
  s.send({ type: 'setBreakpoints', breakpoints: [MAIN_FIRST, MAIN_CALL], asmBreakpoints: [] });
  await s.next('breakpoints');
  const first = await command(s, 'continue');
  assert.equal(first.line, MAIN_FIRST);
  const stop = await command(s, 'continue');
  const marked = Object.fromEntries(stop.scopes.globals.map((v) => [v.name, v.changed]));
  assert.deepEqual(marked, { origin: true, grid: true });
  assert.ok(stop.changed.includes('origin') && stop.changed.includes('IP'), stop.changed.join(' '));
  s.send({ type: 'children', ref: stop.scopes.globals.find((v) => v.name === 'grid').ref });
  const elements = (await s.next('children')).variables;
  assert.deepEqual(elements.map((v) => v.changed), [false, true, false]);
  s.end();
});

test('breakpoints on .ASM lines stop there, a line without code moving to the next with code', async () => {
  const source = program('recursion.vld');
  const { sourceLines } = engine.compile(source);
  const asmOf = (line) => sourceLines.findIndex((l) => l === line) + 1;
  const recurse = asmOf(FACT_RECURSE);
  const s = await started(source, { asmBreakpoints: [recurse, sourceLines.length] });
  const { verified } = await s.next('breakpoints');
  assert.equal(verified.asm[0].verified, true);
  assert.equal(verified.asm[1].verified, false, 'the last .ASM line holds no code');
  const stop = await s.next('stopped');
  assert.deepEqual([stop.reason, stop.line], ['breakpoint', FACT_RECURSE]);
  assert.equal(stop.asmLine, verified.asm[0].line);
  assert.ok(verified.asm[0].line >= recurse);
  s.end();
});

// Each fault stops where it happened, with the run's message; the next
// command ends the run with that message as its result.
const FAULTS = [
  { name: 'divide error', source: program('divide.vld'), line: 12, text: /divide error/i, output: 'A' },
  { name: 'stack wrap', source: readFileSync(path.join(here, '../dap/programs/runaway.vld'), 'utf8'), line: 3, text: /stack wrapped around its segment/, output: '' },
  { name: 'jump into no code', source: readFileSync(path.join(here, '../dap/programs/nowhere.vld'), 'utf8'), line: 0, text: /holds no code, at F000:0000/, output: '' },
];

for (const fault of FAULTS) {
  test(`a ${fault.name} stops at its line with its message, and the next command ends the run`, async () => {
    const s = await started(fault.source);
    const stop = await s.next('stopped');
    assert.deepEqual([stop.reason, stop.line], ['exception', fault.line]);
    assert.match(stop.description, fault.text);
    assert.equal(s.output(), fault.output);
    s.send({ type: 'debugCommand', command: 'continue' });
    const ran = await s.next('ran');
    assert.equal(ran.result.kind, 'stopped');
    assert.equal(ran.result.message, stop.description);
  });
}

test('the locals at a divide error are those of its frame', async () => {
  const s = await started(program('divide.vld'));
  const stop = await s.next('stopped');
  assert.deepEqual(stop.scopes.locals.map((v) => [v.name, v.value]), [['zero', '0'], ['ten', '10']]);
  s.end();
});

test('a step over a long call still stops on the next line when breakpoints change during it', async () => {
  const s = await started(program('long_call.vld'), { breakpoints: [14] });
  assert.equal((await s.next('stopped')).line, 14);
  s.send({ type: 'debugCommand', command: 'next' });
  await s.next('progress');
  s.send({ type: 'setBreakpoints', breakpoints: [16], asmBreakpoints: [] });
  await s.next('breakpoints');
  const stop = await s.next('stopped');
  assert.deepEqual([stop.reason, stop.line, stop.frames.length], ['step', 15, 1]);
  assert.equal(stop.scopes.globals[0].value, '30000');
  s.end();
});

test('pause stops an endless loop after its output, and new breakpoints are taken while it runs', async () => {
  const s = await started(program('endless.vld'));
  while (s.output() !== 'go\n') await s.next('progress');
  s.send({ type: 'debugCommand', command: 'pause' });
  const paused = await s.next('stopped');
  assert.equal(paused.reason, 'pause');
  assert.ok([13, 14].includes(paused.line), `paused in the loop, at line ${paused.line}`);
  assert.equal(s.output(), 'go\n');
  const turns = Number(paused.scopes.locals.find((v) => v.name === 'turns').value.split(' ')[0]);
  s.send({ type: 'debugCommand', command: 'continue' });
  await s.next('progress');
  s.send({ type: 'setBreakpoints', breakpoints: [14], asmBreakpoints: [] });
  await s.next('breakpoints');
  const hit = await s.next('stopped');
  assert.deepEqual([hit.reason, hit.line], ['breakpoint', 14]);
  assert.notEqual(Number(hit.scopes.locals[0].value.split(' ')[0]), turns, 'the loop ran on');
  s.send({ type: 'debugCommand', command: 'stop' });
  const ran = await s.next('ran');
  assert.equal(ran.stopped, true);
  assert.equal(ran.instructions, hit.instructions);
});

test('the debugged program reads the standard input given, and a tail too long is refused', async () => {
  const echo = readFileSync(path.join(here, '../dap/programs/echo.vld'), 'utf8');
  const s = await started(echo, { stdin: 'hi there\n' });
  const ran = await s.next('ran');
  assert.deepEqual([ran.result.kind, ran.result.output], ['exited', 'hi there\n']);
  const long = await started(echo, { tail: 'x'.repeat(200) });
  const refused = await long.next('ran');
  assert.deepEqual([refused.result.status, refused.result.instructions], [125, 0]);
  assert.match(refused.result.message, /arguments are longer than/);
});

test('a program that cannot start ends at once, and the instruction limit ends a session', async () => {
  const bad = await started('begin\n  x = 1;\nend\n');
  const refused = await bad.next('ran');
  assert.deepEqual([refused.compiled.status, refused.result], [2, null]);
  const limited = await started(program('endless.vld'), { limit: 5000 });
  const ran = await limited.next('ran');
  assert.deepEqual([ran.result.kind, ran.result.instructions], ['limit', 5000]);
  assert.equal(ran.result.output, 'go\n');
});

test('a profiled session gives the profile so far at each stop, and at the end the profile a profiled run gives', async () => {
  const source = program('recursion.vld');
  const s = await started(source, { breakpoints: [FACT_TEST], profile: true });
  const self = (stop, name) => stop.profile.functions.find((f) => f.name === name).self;
  const stops = [await s.next('stopped')];
  stops.push(await command(s, 'continue'));
  for (const stop of stops) {
    assert.equal(stop.profile.instructions, stop.instructions);
    assert.equal(stop.profile.lines.reduce((sum, entry) => sum + entry.instructions, 0), stop.instructions);
  }
  assert.ok(self(stops[1], 'fact') > self(stops[0], 'fact'), 'the second depth ran more of fact');
  s.send({ type: 'setBreakpoints', breakpoints: [], asmBreakpoints: [] });
  await s.next('breakpoints');
  s.send({ type: 'debugCommand', command: 'continue' });
  const ran = await s.next('ran');
  assert.deepEqual(ran.result.profile, engine.runProfiled(source).profile, 'stopping changes no count');

  const plain = await started(source, { breakpoints: [FACT_TEST] });
  assert.equal((await plain.next('stopped')).profile, undefined);
  plain.end();
});

test("a session's and a profiled run's build answer for the compile and the assembly as compile() and assemble() do", () => {
  const cases = {
    'a program': program('recursion.vld'),
    'a compile error': 'begin\n  x = 1;\nend\n',
    'a refused asm line': 'begin\n  // asm mov     DS:[0],1\n  asm mov     DS:[0],1\nend\n',
    'a lone surrogate': 'begin\n  char @s = "a\uD800";\nend\n',
  };
  for (const [name, source] of Object.entries(cases)) {
    const compiled = engine.compile(source, 'PROG.VLD');
    const assembled = compiled.status === 0 ? engine.assemble(compiled.asmBytes, source) : null;
    const builds = { debugStart: engine.debugStart(source), runProfiled: engine.runProfiled(source) };
    engine.debugEnd();
    for (const [entry, build] of Object.entries(builds)) {
      assert.deepEqual(build.compiled, compiled, `${name}: ${entry}'s compile`);
      assert.deepEqual(build.assembled, assembled, `${name}: ${entry}'s assembly`);
    }
    assert.equal(builds.debugStart.ok, Boolean(assembled?.ok), `${name}: the session starts only when it built`);
  }
});
