// veldrin-debug driven as an editor drives it, through the protocol's own
// test client: whole sessions over examples/recursion.vld and the programs
// in programs/, each assertion on what a user sees (stops, lines, frames,
// values, output, the exit status, error responses).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { DebugClient } from '@vscode/debugadapter-testsupport';

const here = path.dirname(fileURLToPath(import.meta.url));
const tree = path.resolve(here, '../..');
const build = process.env.VELDRIN_BUILD;
const adapter = path.join(build, 'tools', 'veldrin-debug');

// A scratch copy of a program, so that what the build writes beside it
// stays out of the tree.
function scratchCopy(source) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrin-dap-'));
  const copy = path.join(dir, path.basename(source));
  fs.copyFileSync(source, copy);
  return copy;
}
const program = (name) => scratchCopy(path.join(here, 'programs', name));

async function session(t) {
  const client = new DebugClient('env', adapter, 'veldrin', { env: { ...process.env, VELDRIN_BUILD: build } });
  client.defaultTimeout = 20000;
  await client.start();
  t.after(() => client.stop());
  return client;
}

// Launches `file` with breakpoints at `lines` and runs to the first stop.
async function launchTo(client, file, lines, extra = {}) {
  const stopped = client.waitForEvent('stopped');
  const configured = client.waitForEvent('initialized').then(async () => {
    const set = await client.setBreakpointsRequest({ source: { path: file }, breakpoints: lines.map((line) => ({ line })) });
    await client.configurationDoneRequest();
    return set;
  });
  await client.launch({ program: file, ...extra });
  const set = await configured;
  return { set, stop: await stopped };
}

async function topFrame(client) {
  const trace = await client.stackTraceRequest({ threadId: 1 });
  return trace.body.stackFrames[0];
}

async function scope(client, frameId, name) {
  const scopes = await client.scopesRequest({ frameId });
  const found = scopes.body.scopes.find((s) => s.name === name);
  assert.ok(found, `scope ${name}`);
  return (await client.variablesRequest({ variablesReference: found.variablesReference })).body.variables;
}

const named = (variables, name) => {
  const found = variables.find((v) => v.name === name);
  assert.ok(found, `variable ${name} among ${variables.map((v) => v.name)}`);
  return found;
};

async function children(client, variable) {
  assert.ok(variable.variablesReference > 0, `${variable.name} expands`);
  return (await client.variablesRequest({ variablesReference: variable.variablesReference })).body.variables;
}

function collectOutput(client) {
  const output = { stdout: '', stderr: '' };
  client.on('output', (event) => { output[event.body.category] += event.body.output; });
  return output;
}

test('a breakpoint in a recursive function shows the parameter at every depth', async (t) => {
  const client = await session(t);
  const file = scratchCopy(path.join(tree, 'examples', 'recursion.vld'));
  const { stop } = await launchTo(client, file, [46]);
  assert.equal(stop.body.reason, 'breakpoint');
  const trace = (await client.stackTraceRequest({ threadId: 1 })).body.stackFrames;
  assert.deepEqual(trace.map((f) => f.name), [...Array(8).fill('factorial'), 'main program']);
  assert.deepEqual(trace.map((f) => f.line), [46, ...Array(7).fill(48), 71]);
  for (let depth = 0; depth < 8; ++depth) {
    const parameters = await scope(client, trace[depth].id, 'Parameters');
    assert.equal(named(parameters, 'n').value, String(depth + 1), `n at depth ${depth}`);
  }
  const exited = client.waitForEvent('exited');
  await client.setBreakpointsRequest({ source: { path: file }, breakpoints: [] });
  await client.continueRequest({ threadId: 1 });
  assert.equal((await exited).body.exitCode, 0);
});

test('steps over a call, into it and out of it', async (t) => {
  const client = await session(t);
  const file = program('values.vld');
  await launchTo(client, file, [51]);
  const step = async (request, reason = 'step') => {
    const stopped = client.waitForEvent('stopped');
    await request({ threadId: 1 });
    assert.equal((await stopped).body.reason, reason);
    return topFrame(client);
  };
  let frame = await step((a) => client.stepInRequest(a));
  assert.deepEqual([frame.name, frame.line], ['twice', 34]);
  frame = await step((a) => client.nextRequest(a));
  assert.deepEqual([frame.name, frame.line], ['twice', 35]);
  frame = await step((a) => client.stepOutRequest(a));
  assert.deepEqual([frame.name, frame.line], ['main program', 51]);
  frame = await step((a) => client.nextRequest(a));
  assert.deepEqual([frame.name, frame.line], ['main program', 52]);
  frame = await step((a) => client.nextRequest(a));
  assert.deepEqual([frame.name, frame.line], ['main program', 53], 'next steps over put_word and its recursion');
});

test('a breakpoint inside a call stops a next over it, and stepOut leaves the recursion level by level', async (t) => {
  const client = await session(t);
  const file = scratchCopy(path.join(tree, 'examples', 'recursion.vld'));
  await launchTo(client, file, [71]);
  await client.setBreakpointsRequest({ source: { path: file }, breakpoints: [{ line: 71 }, { line: 46 }] });
  let stopped = client.waitForEvent('stopped');
  await client.nextRequest({ threadId: 1 });
  assert.equal((await stopped).body.reason, 'breakpoint');
  let trace = (await client.stackTraceRequest({ threadId: 1 })).body;
  assert.deepEqual([trace.stackFrames[0].name, trace.stackFrames[0].line, trace.totalFrames], ['factorial', 46, 9]);
  stopped = client.waitForEvent('stopped');
  await client.stepOutRequest({ threadId: 1 });
  assert.equal((await stopped).body.reason, 'step');
  trace = (await client.stackTraceRequest({ threadId: 1 })).body;
  assert.deepEqual([trace.stackFrames[0].name, trace.stackFrames[0].line, trace.totalFrames], ['factorial', 48, 8]);
});

test('a breakpoint on a comment line moves to the next statement', async (t) => {
  const client = await session(t);
  const file = program('values.vld');
  const { set, stop } = await launchTo(client, file, [44]);
  const [breakpoint] = set.body.breakpoints;
  assert.equal(breakpoint.verified, true);
  assert.equal(breakpoint.line, 45);
  assert.match(breakpoint.message, /moved to line 45/);
  assert.equal(stop.body.reason, 'breakpoint');
  assert.equal((await topFrame(client)).line, 45);
});

test('globals, a structure, a two-dimensional array and a reference are expanded', async (t) => {
  const client = await session(t);
  const file = program('values.vld');
  await launchTo(client, file, [39]);
  const frame = await topFrame(client);
  assert.equal(frame.name, 'show');
  const globals = await scope(client, frame.id, 'Globals');
  const origin = await children(client, named(globals, 'origin'));
  assert.equal(named(origin, 'x').value, '3');
  assert.equal(named(origin, 'y').value, '500');
  const grid = named(globals, 'grid');
  assert.equal(grid.type, 'word[3][4]');
  const row1 = await children(client, named(await children(client, grid), 'grid[1]'));
  assert.deepEqual(row1.map((v) => v.value), ['0', '0', '7', '0']);
  const row2 = await children(client, named(await children(client, grid), 'grid[2]'));
  assert.equal(named(row2, 'grid[2][3]').value, '9');

  const parameters = await scope(client, frame.id, 'Parameters');
  const reference = named(parameters, '@p');
  assert.match(reference.value, /^[0-9A-F]{4}:0000$/, 'origin is the first global, at DS:0');
  const [target] = await children(client, reference);
  assert.equal(target.name, 'p');
  assert.equal(named(await children(client, target), 'y').value, '500');

  const evaluated = await client.evaluateRequest({ expression: 'p.y', frameId: frame.id });
  assert.equal(evaluated.body.result, '500');
  const element = await client.evaluateRequest({ expression: 'grid[1][2]', frameId: frame.id });
  assert.equal(element.body.result, '7');
  await assert.rejects(client.evaluateRequest({ expression: 'nothing', frameId: frame.id }), /not a variable/);

  const registers = await scope(client, frame.id, 'Registers');
  assert.ok(named(registers, 'IP').value.length > 0);
});

test('setVariable changes what the program prints', async (t) => {
  const client = await session(t);
  const output = collectOutput(client);
  const file = program('values.vld');
  await launchTo(client, file, [51]);
  const frame = await topFrame(client);
  const globals = (await client.scopesRequest({ frameId: frame.id })).body.scopes.find((s) => s.name === 'Globals');
  const set = await client.setVariableRequest({ variablesReference: globals.variablesReference, name: 'answer', value: '21' });
  assert.equal(set.body.value, '21');
  await assert.rejects(
    client.setVariableRequest({ variablesReference: globals.variablesReference, name: 'answer', value: '70000' }),
    /not a value of type word/);
  const exited = client.waitForEvent('exited');
  await client.setBreakpointsRequest({ source: { path: file }, breakpoints: [] });
  await client.continueRequest({ threadId: 1 });
  await exited;
  assert.equal(output.stdout, '500\n42\n');
});

test('a program reads its standard input from a file', async (t) => {
  const client = await session(t);
  const output = collectOutput(client);
  const file = program('echo.vld');
  const input = path.join(path.dirname(file), 'input.txt');
  fs.writeFileSync(input, 'echo, echo\n');
  const exited = client.waitForEvent('exited');
  await Promise.all([client.configurationSequence(), client.launch({ program: file, stdin: input })]);
  assert.equal((await exited).body.exitCode, 0);
  assert.equal(output.stdout, 'echo, echo\n');
});

const FAULTS = [
  { program: 'divide.vld', line: 5, text: /divide error/, frames: 1 },
  { program: 'runaway.vld', line: 3, text: /stack wrapped around its segment/, frames: null },
  // The address reached holds no source line: the frame says so (line 0).
  { program: 'nowhere.vld', line: 0, text: /which holds no code, at F000:0000/, frames: 1 },
];

for (const fault of FAULTS) {
  test(`a fault stops with an exception at its line, then ends the run: ${fault.program}`, async (t) => {
    const client = await session(t);
    const file = program(fault.program);
    const stopped = client.waitForEvent('stopped');
    await Promise.all([client.configurationSequence(), client.launch({ program: file })]);
    const stop = await stopped;
    assert.equal(stop.body.reason, 'exception');
    assert.match(stop.body.text, fault.text);
    const trace = (await client.stackTraceRequest({ threadId: 1, levels: 3 })).body;
    assert.equal(trace.stackFrames[0].line, fault.line);
    if (fault.frames) assert.equal(trace.totalFrames, fault.frames);
    else assert.ok(trace.totalFrames > 1000, `the recursion's frames: ${trace.totalFrames}`);
    const exited = client.waitForEvent('exited');
    await client.continueRequest({ threadId: 1 });
    assert.equal((await exited).body.exitCode, 3);
  });
}

test('pause stops an endless loop, which ends once it is told to', async (t) => {
  const client = await session(t);
  const file = program('endless.vld');
  await Promise.all([client.configurationSequence(), client.launch({ program: file })]);
  await new Promise((resolve) => setTimeout(resolve, 200));  // well into the loop
  const stopped = client.waitForEvent('stopped');
  await client.pauseRequest({ threadId: 1 });
  assert.equal((await stopped).body.reason, 'pause');
  const frame = await topFrame(client);
  assert.ok([5, 6].includes(frame.line), `paused in the loop, at line ${frame.line}`);
  const locals = (await client.scopesRequest({ frameId: frame.id })).body.scopes.find((s) => s.name === 'Locals');
  await client.setVariableRequest({ variablesReference: locals.variablesReference, name: 'go', value: '0' });
  const exited = client.waitForEvent('exited');
  await client.continueRequest({ threadId: 1 });
  assert.equal((await exited).body.exitCode, 0);
});

test('a compile error is a failed launch with the message and its line', async (t) => {
  const client = await session(t);
  await client.initializeRequest();
  await assert.rejects(client.launchRequest({ program: program('oops.vld') }),
                       (error) => /Identifier expected/.test(error.message) && /oops\.vld:2:/.test(error.message));
  assert.ok((await client.threadsRequest()).success, 'the adapter still serves');
});

test('malformed requests get error responses and the adapter keeps serving', async (t) => {
  const client = await session(t);
  await assert.rejects(client.threadsRequest(), /initialize/, 'a request before initialize');
  await client.initializeRequest();
  await assert.rejects(client.send('frobnicate', {}), /unknown request/);
  await assert.rejects(client.launchRequest({}), /missing argument "program"/);
  await assert.rejects(client.launchRequest({ program: 42 }), /wrong type/);
  const file = program('values.vld');
  await client.launchRequest({ program: file });
  await assert.rejects(client.setBreakpointsRequest({ source: { path: '/elsewhere/other.vld' }, breakpoints: [{ line: 3 }] }),
                       /only in the launched program/);
  await assert.rejects(client.setBreakpointsRequest({ breakpoints: [{ line: 3 }] }), /missing argument "source"/);
  await assert.rejects(client.variablesRequest({ variablesReference: 99 }), /not stopped|no variables/);
  await assert.rejects(client.stackTraceRequest({ threadId: 1 }), /not stopped/);
  const threads = await client.threadsRequest();
  assert.equal(threads.body.threads.length, 1);
});
