// The page debugger's logic that needs no browser, under node's test runner:
// what the memory field asks for, the memory view's rows, and which control
// a key is in each state of a session.
//
// usage: node --test debugger_logic_test.mjs   (PLAYGROUND_SRC: playground/src)
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

const src = process.env.PLAYGROUND_SRC
  ?? path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../playground/src');
const load = (name) => import(pathToFileURL(path.join(src, name)).href);

test('the memory field takes addresses in hexadecimal, segment:offset pairs and names', async () => {
  const { memoryTarget } = await load('memory_view.js');
  const registers = { CS: 0x1000, DS: 0x2000, SS: 0x2000 };
  const cases = [
    ['1F0:0100', { address: 0x2000 }],
    ['ds:10', { address: 0x20010 }],
    ['0x1F0', { address: 0x1F0 }],
    ['1F0H', { address: 0x1F0 }],
    [' 100 ', { address: 0x100 }],
    ['FFFF:0010', { address: 0 }],
    ['0FFFFFh', { address: 0xFFFFF }],
    ['FFFFF', { variable: 'FFFFF' }],
    ['count', { variable: 'count' }],
    ['face', { variable: 'face' }],
    ['pool[2].value', { variable: 'pool[2].value' }],
  ];
  for (const [text, expected] of cases) assert.deepEqual(memoryTarget(text, registers), expected, text);
  for (const text of ['ES:0', '100000', '10000:0', '1:2:3', '', 'a b', '2x']) {
    assert.ok(memoryTarget(text, registers).error, `${text} is refused`);
  }
});

test('memory rows give 16 bytes each, wrap at the top of memory, and show CP866 text', async () => {
  const { memoryRows } = await load('memory_view.js');
  const bytes = Uint8Array.from([0x41, 0x0A, 0x8F, 0x7F, ...Array(12).fill(0x20), 0xE0, 0x00]);
  const rows = memoryRows(0xFFFF8, bytes);
  assert.deepEqual(rows.map((row) => row.address), ['FFFF8', '00008']);
  assert.deepEqual(rows[0].hex.slice(0, 4), ['41', '0A', '8F', '7F']);
  assert.equal(rows[0].text, 'A.П.' + ' '.repeat(12));
  assert.deepEqual(rows[1], { address: '00008', hex: ['E0', '00'], text: 'р.' });
});

test('a shortcut is the control that applies in the state of the session', async () => {
  const { controlFor } = await load('debug_controls.js');
  const key = (name, modifiers = {}) => ({ key: name, shiftKey: false, ctrlKey: false, altKey: false, metaKey: false, ...modifiers });
  const cases = [
    [key('F5'), 'idle', 'debug'],
    [key('F5'), 'stopped', 'continue'],
    [key('F5'), 'running', null],
    [key('F10'), 'stopped', 'step-over'],
    [key('F10'), 'running', null],
    [key('F11'), 'stopped', 'step-into'],
    [key('F11', { shiftKey: true }), 'stopped', 'step-out'],
    [key('F11', { ctrlKey: true }), 'stopped', null],
    [key('F6'), 'running', 'pause'],
    [key('F6'), 'stopped', null],
    [key('F5', { shiftKey: true }), 'running', 'stop'],
    [key('F5', { shiftKey: true }), 'idle', null],
  ];
  for (const [event, state, expected] of cases) {
    assert.equal(controlFor(event, state)?.id ?? null, expected, `${event.shiftKey ? 'Shift+' : ''}${event.key} when ${state}`);
  }
});

test('a flag changed between two stops is named, whichever form the flags come in', async () => {
  const { changedFlags } = await load('debug_panels.js');
  assert.deepEqual(changedFlags({ set: ['ZF', 'IF'] }, { set: ['CF', 'IF'] }), ['ZF', 'CF']);
  assert.deepEqual(changedFlags({ set: ['IF'] }, { set: ['IF'] }), []);
  assert.deepEqual(changedFlags({ CF: 0, ZF: 1 }, { CF: 1, ZF: 1 }), ['CF']);
  assert.deepEqual(changedFlags(undefined, { set: ['ZF'] }), [], 'the first stop marks nothing');
});

// A run worker's stand-in for the debug client: it records what it is sent.
function standInRunner() {
  const runner = { started: 0, sent: [], restart() { ++runner.started; runner.worker = Promise.resolve(worker()); } };
  const worker = () => ({
    postMessage: (message) => runner.sent.push(message),
    terminate() { this.terminated = true; },
  });
  runner.restart();
  return runner;
}

test('the debug client gathers the output, answers requests in order and ends a session that does not answer', async () => {
  const { DebugClient } = await load('debug_client.js');
  const runner = standInRunner();
  const client = new DebugClient(runner, { stopWaitMs: 10 });
  const seen = { stops: [], progress: [], places: [] };
  const ended = client.debug({ source: 'begin\nend\n', breakpoints: [2] }, {
    onStopped: (stop) => seen.stops.push(stop.line),
    onProgress: (progress) => seen.progress.push(progress),
    onBreakpoints: (places) => seen.places.push(places),
  });
  const worker = await runner.worker;
  await new Promise((resolve) => setTimeout(resolve, 0));
  assert.deepEqual(runner.sent[0], { type: 'debug', id: 0, source: 'begin\nend\n', breakpoints: [2] });
  const say = (data) => worker.onmessage({ data });
  say({ type: 'breakpoints', verified: { source: [{ requested: 2, line: 2, verified: true }], asm: [] } });
  say({ type: 'progress', instructions: 10, output: 'a' });
  say({ type: 'stopped', line: 2, instructions: 12, output: 'b' });
  assert.deepEqual(seen.stops, [2]);
  assert.deepEqual(seen.progress.at(-1), { instructions: 12, output: 'ab' });
  assert.equal(seen.places[0].source[0].line, 2);

  // Answers come in the order asked; an error rejects its own request.
  const first = client.children(3);
  const memory = client.memory({ variable: 'nope' }, 16);
  const second = client.children(4);
  say({ type: 'children', ref: 3, variables: [{ name: 'x' }] });
  say({ type: 'memory', error: 'no variable nope' });
  say({ type: 'children', ref: 4, variables: [{ name: 'y' }] });
  assert.deepEqual([(await first)[0].name, (await second)[0].name], ['x', 'y']);
  await assert.rejects(memory, /no variable nope/);
  assert.deepEqual(runner.sent.slice(1).map((m) => m.type), ['children', 'memory', 'children']);

  // Stop asks the worker; one that does not answer is ended and replaced.
  client.stop();
  assert.deepEqual(runner.sent.at(-1), { type: 'debugCommand', command: 'stop' });
  const answer = await ended;
  assert.deepEqual(answer, { stopped: true, instructions: 12, output: 'ab' });
  assert.ok(worker.terminated);
  assert.equal(runner.started, 2);
  await assert.rejects(client.children(5), /no program/);
});
