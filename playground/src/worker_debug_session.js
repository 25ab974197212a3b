// The run worker's debug session (the messages are described in
// engine_worker.js): the engine's debugger driven a slice at a time, each
// slice a task of its own, so that the worker takes a Pause, new
// breakpoints or a Stop between two slices and the page never waits on a
// running program. A slice's budget of instructions is tuned as it goes to
// take about SLICE_MS. Works in a worker and in node.
//
// createDebugSession(engine, post, { shownOutput, shownResult }) gives
// { handle(message), end() }: handle takes the messages of the debugger,
// end ends the session without a word; post(message) sends the answers.
// When the engine throws, the session ends with { type: 'ran', id, error }. What a session shows of its output is at most
// shownOutput characters; shownResult(result) cuts a run's answer for the
// page, as the worker's runs are cut.

const SLICE_MS = 8;
const FIRST_BUDGET = 20_000;
const MIN_BUDGET = 1_000;
const MAX_BUDGET = 50_000_000;
// How often a running program reports its count and output, in ms.
const PROGRESS_MS = 100;
const COMMANDS = new Set(['continue', 'next', 'stepIn', 'stepOut']);

// later(work) runs `work` as a task of its own, after the messages that
// wait; close() lets the channel go (an open one keeps node running).
function taskQueue() {
  const channel = new MessageChannel();
  let next = null;
  channel.port1.onmessage = () => next?.();
  return {
    later(work) {
      next = work;
      channel.port2.postMessage(0);
    },
    close() {
      channel.port1.close();
    },
  };
}

export function createDebugSession(engine, post, { shownOutput = Infinity, shownResult = (result) => result } = {}) {
  let session = null;

  // The output since the last message.
  function takeOutput() {
    const output = session.output;
    session.output = '';
    return output;
  }

  // Output written, within what a run shows.
  function keepOutput(text) {
    const part = text.slice(0, Math.max(0, shownOutput - session.shown));
    session.shown += part.length;
    session.output += part;
  }

  function start({ id, source, limit = 0, stdin = '', tail = '', breakpoints = [], asmBreakpoints = [], stopOnEntry = false, profile = false }) {
    end();
    const started = performance.now();
    // The session's build answers for the compile and the assembly.
    const { ok, error, compiled, assembled } = engine.debugStart(source, { limit, tail, stdin: new TextEncoder().encode(stdin), profile });
    const summary = { compiled: { ...compiled, asm: undefined, asmBytes: undefined }, assembled: assembled && { ...assembled, com: undefined } };
    if (!ok) {
      const result = assembled?.ok ? { kind: 'stopped', status: 125, instructions: 0, message: error, output: '', errors: '' } : null;
      post({ type: 'ran', id, ...summary, result, ms: performance.now() - started });
      return;
    }
    session = { id, summary, started, budget: FIRST_BUDGET, running: false, output: '', shown: 0, reported: 0, instructions: 0, tasks: taskQueue() };
    post({ type: 'breakpoints', verified: engine.debugBreakpoints(breakpoints, asmBreakpoints) });
    if (stopOnEntry) post(stoppedMessage(engine.debugEntry(), performance.now()));
    else resume('continue');
  }

  function end() {
    if (!session) return;
    engine.debugEnd();
    session.tasks.close();
    session = null;
  }

  function stoppedMessage(stop, asked) {
    return { type: 'stopped', ...stop, output: takeOutput(), ms: performance.now() - asked };
  }

  function resume(command) {
    if (session.running || !engine.debugCommand(command)) return;
    session.running = true;
    session.asked = performance.now();
    session.tasks.later(slice);
  }

  function slice() {
    if (!session?.running) return;
    try {
      advance();
    } catch (error) {
      const { id } = session;
      end();
      post({ type: 'ran', id, error: String(error) });
    }
  }

  function advance() {
    const before = performance.now();
    const { state, instructions, output, stop, result } = engine.debugAdvance(session.budget);
    const spent = performance.now() - before;
    if (spent < SLICE_MS / 2) session.budget = Math.min(MAX_BUDGET, session.budget * 2);
    else if (spent > SLICE_MS) session.budget = Math.max(MIN_BUDGET, Math.floor(session.budget / 2));
    keepOutput(output);
    session.instructions = instructions;
    if (state === 'running') {
      if (performance.now() - session.reported >= PROGRESS_MS) {
        session.reported = performance.now();
        post({ type: 'progress', instructions, output: takeOutput() });
      }
      session.tasks.later(slice);
      return;
    }
    session.running = false;
    if (state === 'stopped') {
      post(stoppedMessage(stop, session.asked));
      return;
    }
    const { id, summary, started } = session;
    end();
    post({ type: 'ran', id, ...summary, result: shownResult(result), ms: performance.now() - started });
  }

  function command({ command }) {
    if (!session) return;
    if (command === 'pause') {
      if (session.running) engine.debugPause();
    } else if (command === 'stop') {
      const { id, summary, instructions } = session;
      const output = takeOutput();
      end();
      post({ type: 'ran', id, ...summary, result: null, stopped: true, instructions, output });
    } else if (COMMANDS.has(command)) {
      resume(command);
    }
  }

  // An answer of the engine at a stop, or its reason as `error`.
  function atStop(type, fields, work) {
    try {
      post({ type, ...fields, ...work() });
    } catch (error) {
      post({ type, ...fields, error: error.message });
    }
  }

  function handle(message) {
    switch (message.type) {
      case 'debug': return start(message);
      case 'debugCommand': return command(message);
      case 'setBreakpoints':
        if (session) post({ type: 'breakpoints', verified: engine.debugBreakpoints(message.breakpoints ?? [], message.asmBreakpoints ?? []) });
        return;
      case 'children':
        return atStop('children', { ref: message.ref }, () => ({ variables: engine.debugChildren(message.ref) }));
      case 'scopes':
        return atStop('scopes', { frame: message.frame ?? 0 }, () => ({ scopes: engine.debugScopes(message.frame ?? 0) }));
      case 'memory': {
        const where = message.variable ?? message.address;
        return atStop('memory', {}, () => engine.debugMemory(where, message.length ?? 0, message.frame ?? 0));
      }
      default: return undefined;
    }
  }

  return { handle, end };
}
