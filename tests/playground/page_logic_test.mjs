// The page's logic that needs no browser, under node's test runner: the
// compile requests' coalescing and the replacing of a worker whose engine
// failed (engine_clients.js, with a stand-in Worker), and the source's round
// trip through the URL fragment (fragment.js).
//
// usage: node --test page_logic_test.mjs   (PLAYGROUND_SRC: playground/src)
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

const src = process.env.PLAYGROUND_SRC
  ?? path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../playground/src');
const load = (name) => import(pathToFileURL(path.join(src, name)).href);

// A worker that records what it is sent and answers only when told to.
class StandInWorker {
  static started = [];
  constructor() {
    this.sent = [];
    StandInWorker.started.push(this);
  }
  postMessage(message) {
    this.sent.push(message);
    if (message.type === 'init') queueMicrotask(() => this.onmessage({ data: { type: 'ready' } }));
  }
  answer(source) {
    const request = this.sent.find((m) => m.type === 'compile' && m.source === source);
    this.onmessage({ data: { type: 'compiled', id: request.id, result: { asm: `; ${source}` }, ms: 1 } });
  }
  compiled() {
    return this.sent.filter((m) => m.type === 'compile').map((m) => m.source);
  }
  terminate() {
    this.terminated = true;
  }
}
globalThis.Worker = StandInWorker;
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

test('compiling: at once when idle, only the newest text after a busy spell, no stale result shown', async () => {
  const { Compiler } = await load('engine_clients.js');
  const shown = [];
  const compiler = new Compiler({ workerUrl: 'engine_worker.js', wasmBytes: new Uint8Array() }, (data) => shown.push([data.source, data.result.asm]));
  compiler.compile('early');  // before the worker is ready: waits, then goes
  compiler.compile('a');
  await settle();
  const worker = StandInWorker.started.at(-1);
  assert.deepEqual(worker.compiled(), ['a']);

  compiler.compile('b');
  compiler.compile('c');
  assert.deepEqual(worker.compiled(), ['a'], 'nothing more is sent while the worker is busy');
  worker.answer('a');
  assert.deepEqual(worker.compiled(), ['a', 'c'], 'the newest text goes next; b is never compiled');
  assert.deepEqual(shown, [], "a's result is stale by then");
  worker.answer('c');
  assert.deepEqual(shown, [['c', '; c']]);

  compiler.compile('d');
  assert.deepEqual(worker.compiled(), ['a', 'c', 'd'], 'an idle worker compiles at once');
  worker.answer('d');
  assert.deepEqual(shown.at(-1), ['d', '; d']);
});

test('a worker whose engine failed is replaced by a fresh one; the failure is still shown', async () => {
  const { Compiler, Runner } = await load('engine_clients.js');
  const engine = { workerUrl: 'engine_worker.js', wasmBytes: new Uint8Array() };
  const shown = [];
  const compiler = new Compiler(engine, (data) => shown.push(data.error ?? data.result.asm));
  compiler.compile('a');
  await settle();
  const failed = StandInWorker.started.at(-1);
  failed.onmessage({ data: { type: 'compiled', id: failed.sent.at(-1).id, error: 'RuntimeError: unreachable' } });
  assert.deepEqual(shown, ['RuntimeError: unreachable']);
  assert.ok(failed.terminated);
  compiler.compile('b');
  await settle();
  const fresh = StandInWorker.started.at(-1);
  assert.notEqual(fresh, failed);
  assert.deepEqual([failed.compiled(), fresh.compiled()], [['a'], ['b']]);
  fresh.answer('b');
  assert.deepEqual(shown, ['RuntimeError: unreachable', '; b']);

  const runner = new Runner(engine);
  const running = runner.run('begin\nend\n', 0);
  await settle();
  const runWorker = StandInWorker.started.at(-1);
  runWorker.onmessage({ data: { type: 'ran', id: 0, error: 'RuntimeError: memory access out of bounds' } });
  assert.equal((await running).error, 'RuntimeError: memory access out of bounds');
  assert.ok(runWorker.terminated);
  const next = runner.run('begin\nend\n', 0);
  await settle();
  assert.notEqual(StandInWorker.started.at(-1), runWorker, 'the next run goes to a fresh worker');
  StandInWorker.started.at(-1).onmessage({ data: { type: 'ran', id: 0, result: { status: 0 } } });
  assert.equal((await next).result.status, 0);
});

test('debugging: stops and progress carry all the output so far, questions get their own answers', async () => {
  const { Runner } = await load('engine_clients.js');
  const runner = new Runner({ workerUrl: 'engine_worker.js', wasmBytes: new Uint8Array() });
  const seen = [];
  const session = runner.debug('begin\nend\n', 0, { stdin: 'in', tail: 't' }, { breakpoints: [2], stopOnEntry: true }, {
    onStopped: (stop) => seen.push(['stopped', stop.reason, stop.output]),
    onProgress: ({ instructions, output }) => seen.push(['progress', instructions, output]),
    onBreakpoints: (verified) => seen.push(['breakpoints', verified.source.length]),
  });
  await settle();
  const worker = StandInWorker.started.at(-1);
  const sent = worker.sent.at(-1);
  assert.deepEqual([sent.type, sent.stdin, sent.tail, sent.breakpoints, sent.asmBreakpoints, sent.stopOnEntry],
    ['debug', 'in', 't', [2], [], true]);
  const answer = (data) => worker.onmessage({ data });
  answer({ type: 'breakpoints', verified: { source: [{ line: 2 }], asm: [] } });
  answer({ type: 'progress', instructions: 10, output: 'a' });
  answer({ type: 'stopped', reason: 'pause', instructions: 12, output: 'b' });
  assert.deepEqual(seen, [['breakpoints', 1], ['progress', 10, 'a'], ['stopped', 'pause', 'ab']]);

  runner.command('next');
  runner.setBreakpoints([3], [7]);
  assert.deepEqual(worker.sent.slice(-2), [{ type: 'debugCommand', command: 'next' },
    { type: 'setBreakpoints', breakpoints: [3], asmBreakpoints: [7] }]);
  const first = runner.children(1);
  const second = runner.children(2);
  const refused = runner.memory({ variable: 'nothing' });
  const unanswered = runner.scopes(1);
  answer({ type: 'children', ref: 1, variables: ['x'] });
  answer({ type: 'children', ref: 2, variables: ['y'] });
  answer({ type: 'memory', error: 'no such variable' });
  assert.deepEqual([(await first).variables, (await second).variables], [['x'], ['y']]);
  await assert.rejects(refused, /no such variable/);
  answer({ type: 'ran', id: 0, result: { kind: 'exited', output: 'abc' } });
  assert.equal((await session).result.output, 'abc');
  await assert.rejects(unanswered, /session ended/);
  await assert.rejects(runner.children(1), /no program is being debugged/);
});

test('the fragment carries any text there and back, in the form a link is made of', async () => {
  const { decodeFragment, encodeFragment } = await load('fragment.js');
  for (const source of ['', 'begin\nend\n', '// Шарик ёжик\r\n  x = "€";\n', 'word a;\n'.repeat(3000)]) {
    const fragment = await encodeFragment(source);
    assert.match(fragment, /^#[A-Za-z0-9_-]*$/);
    assert.deepEqual(await decodeFragment(fragment), { source, stdin: '', tail: '' });
    assert.equal(zlib.inflateRawSync(Buffer.from(fragment.slice(1), 'base64url')).toString('utf8'), source);
  }
  const packed = (text) => zlib.deflateRawSync(Buffer.from(text)).toString('base64url');
  const made = '#' + packed('begin\nend\n');
  assert.deepEqual(await decodeFragment(made), { source: 'begin\nend\n', stdin: '', tail: '' });
  // The run's input and command tail follow the source when either is set.
  for (const [stdin, tail] of [['line one\nдва\n', ''], ['', '/x a.txt'], ['y', 'z']]) {
    const fragment = await encodeFragment('begin\nend\n', { stdin, tail });
    assert.equal(fragment, `#${packed('begin\nend\n')}.${packed(stdin)}.${packed(tail)}`);
    assert.deepEqual(await decodeFragment(fragment), { source: 'begin\nend\n', stdin, tail });
  }
  const notUtf8 = '#' + zlib.deflateRawSync(Buffer.from([0x41, 0xc3, 0x28])).toString('base64url');
  for (const unreadable of ['', '#', '#not-deflate', notUtf8, `${made}.${packed('x')}`, `${made}.${notUtf8.slice(1)}.${packed('x')}`]) {
    assert.equal(await decodeFragment(unreadable), null, unreadable);
  }
});
