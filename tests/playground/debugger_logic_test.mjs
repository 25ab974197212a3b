// The page debugger's logic that needs no browser, under node's test runner:
// what the memory field asks for, the memory view's rows, which control a
// key is in each state of a session, the flags changed between stops, and
// the bar's words at a session's end.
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


test('the bar says how a session ended, a fault and a program not run apart from an ending', async () => {
  const { endText } = await load('debug_panels.js');
  const result = (kind, status, instructions) => ({ compiled: { status: 0 }, assembled: { ok: true }, result: { kind, status, instructions } });
  const cases = [
    [{ stopped: true }, 'Ended by Stop'],
    [{ compiled: { status: 1 } }, 'Not compiled: see the console'],
    [result('exited', 3, 90), 'The program ended, exit status 3'],
    [result('limit', 124, 1000), 'Stopped at the instruction limit'],
    [result('stopped', 125, 0), 'Not run: see the Output pane'],
    [result('stopped', 125, 41), 'Ended by a program fault: see the Output pane'],
  ];
  for (const [answer, expected] of cases) assert.equal(endText(answer), expected, JSON.stringify(answer));
});
