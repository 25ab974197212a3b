// The page's side of the two engine workers (engine_worker.js).
//
// Compiler: compile(source) starts at once when the worker is idle; while it
// works, newer texts replace one another, and only the newest is compiled
// next (no queue). onResult sees only the result of the newest text asked
// for: a result that a newer request has overtaken is dropped. Each result
// passed on carries the source it is of.
//
// Runner: run(source, limit, input, onProgress) resolves with the worker's
// answer (input: { stdin, tail, profile }, the run's standard input and
// command tail as text, and whether it is profiled; onProgress sees { instructions, output } as the run goes: the
// count so far and all the output reported). stop() terminates the worker
// (its run resolves as { stopped: true, instructions, output }, the last
// progress reported) and starts a fresh one, so a runaway program never
// blocks the page.
//
// Debugger (on the runner's worker; the messages are those of
// engine_worker.js): debug(source, limit, input, options, handlers) starts a
// session and resolves with its 'ran' answer, as run() does (a Stop by
// stop() too). options: { breakpoints, asmBreakpoints, stopOnEntry };
// handlers, all optional: onStopped(stop), onProgress({ instructions,
// output }), onBreakpoints(verified). The output handed to them, and to the
// answer, is all the output of the session so far. While it lasts:
// command(name) ('continue', 'next', 'stepIn', 'stepOut', 'pause', 'stop'),
// setBreakpoints(lines, asmLines), and at a stop children(ref),
// scopes(frame) and memory({ address | variable, length, frame }), which
// resolve with the worker's answer (rejecting with its error).
//
// An answer that says the engine failed (an { error } in place of results:
// a trap, memory run out) is passed on, and the worker is replaced by a
// fresh one: the engine it held may be left in any state.
//
// Both take the engine as loaded once by the page: { workerUrl, wasmBytes },
// the worker's script (a blob: URL, so that a fresh worker needs no network;
// see workerScriptUrl) and the bytes of the .wasm.

// A blob: URL for the worker's script, fetched from url: the script is told
// its own address first (self.veldrinWorkerUrl, which the bundle reads for
// import.meta.url), since a blob: URL is no base for the addresses in it.
export function workerScriptUrl(script, url) {
  const address = `self.veldrinWorkerUrl = ${JSON.stringify(String(url))};\n`;
  return URL.createObjectURL(new Blob([address, script], { type: 'text/javascript' }));
}

function startWorker({ workerUrl, wasmBytes }) {
  const worker = new Worker(workerUrl, { type: 'module' });
  const ready = new Promise((resolve, reject) => {
    worker.onmessage = ({ data }) => {
      if (data.type === 'ready') resolve(worker);
      else reject(new Error(data.error));
    };
    worker.onerror = (event) => reject(new Error(event.message || 'the engine worker did not start'));
  });
  worker.postMessage({ type: 'init', wasmBytes });
  return ready;
}

export class Compiler {
  constructor(engine, onResult) {
    this.engine = engine;
    this.onResult = onResult;
    this.newest = 0;
    this.waiting = null;
    this.sent = null;
    this.start();
  }

  start() {
    this.busy = true; // until the worker is ready
    startWorker(this.engine).then((worker) => {
      this.worker = worker;
      worker.onmessage = ({ data }) => this.received(data);
      this.busy = false;
      this.sendWaiting();
    }, (error) => this.onResult({ error: String(error) }));
  }

  compile(source) {
    this.waiting = { id: ++this.newest, source };
    if (!this.busy) this.sendWaiting();
  }

  sendWaiting() {
    if (!this.waiting) return;
    this.busy = true;
    this.worker.postMessage({ type: 'compile', ...this.waiting });
    this.sent = this.waiting;
    this.waiting = null;
  }

  received(data) {
    const newest = !this.waiting && data.id === this.newest;
    if (data.error) {
      this.worker.terminate();
      this.start();
    } else {
      this.busy = false;
      this.sendWaiting();
    }
    if (newest) this.onResult({ ...data, source: this.sent.source });
  }
}

export class Runner {
  constructor(engine) {
    this.engine = engine;
    this.answer = null;
    this.restart();
  }

  restart() {
    this.worker = startWorker(this.engine);
  }

  async run(source, limit, { stdin = '', tail = '', profile = false } = {}, onProgress = () => {}) {
    const worker = await this.worker;
    this.progress = { instructions: 0, output: '' };
    return new Promise((resolve) => {
      this.answer = resolve;
      worker.onmessage = ({ data }) => {
        if (data.type === 'progress') {
          this.progress = { instructions: data.instructions, output: this.progress.output + data.output };
          onProgress(this.progress);
          return;
        }
        this.answer = null;
        if (data.error) {
          worker.terminate();
          this.restart();
        }
        resolve(data);
      };
      worker.postMessage({ type: 'run', id: 0, source, limit, stdin, tail, profile });
    });
  }

  async debug(source, limit, { stdin = '', tail = '' } = {}, options = {}, handlers = {}) {
    const worker = await this.worker;
    this.progress = { instructions: 0, output: '' };
    this.requests = { children: [], scopes: [], memory: [] };
    const { onStopped = () => {}, onProgress = () => {}, onBreakpoints = () => {} } = handlers;
    return new Promise((resolve) => {
      this.answer = resolve;
      this.debugging = worker;
      worker.onmessage = ({ data }) => {
        if (data.output !== undefined && data.type !== 'ran') {
          this.progress = { instructions: data.instructions ?? this.progress.instructions, output: this.progress.output + data.output };
        }
        if (data.type === 'progress') return onProgress(this.progress);
        if (data.type === 'stopped') return onStopped({ ...data, output: this.progress.output });
        if (data.type === 'breakpoints') return onBreakpoints(data.verified);
        if (data.type in this.requests) {
          const { resolve: answered, reject } = this.requests[data.type].shift() ?? {};
          if (data.error) reject?.(new Error(data.error));
          else answered?.(data);
          return;
        }
        this.answer = null;
        this.#endDebugging();
        if (data.error) {
          worker.terminate();
          this.restart();
        }
        resolve(data.stopped ? { ...data, output: this.progress.output } : data);
      };
      worker.postMessage({ type: 'debug', id: 0, source, limit, stdin, tail, breakpoints: [], asmBreakpoints: [], stopOnEntry: false, ...options });
    });
  }

  command(command) {
    this.debugging?.postMessage({ type: 'debugCommand', command });
  }

  setBreakpoints(breakpoints, asmBreakpoints = []) {
    this.debugging?.postMessage({ type: 'setBreakpoints', breakpoints, asmBreakpoints });
  }

  children(ref) {
    return this.#ask('children', { ref });
  }

  scopes(frame) {
    return this.#ask('scopes', { frame });
  }

  memory(where) {
    return this.#ask('memory', where);
  }

  #ask(type, fields) {
    if (!this.debugging) return Promise.reject(new Error('no program is being debugged'));
    return new Promise((resolve, reject) => {
      this.requests[type].push({ resolve, reject });
      this.debugging.postMessage({ type, ...fields });
    });
  }

  // The session is over: questions still unanswered are refused.
  #endDebugging() {
    this.debugging = null;
    for (const waiting of Object.values(this.requests ?? {})) {
      for (const { reject } of waiting.splice(0)) reject(new Error('the debug session ended'));
    }
  }

  async stop() {
    const worker = await this.worker.catch(() => null);
    worker?.terminate();
    this.restart();
    this.#endDebugging();
    const answer = this.answer;
    this.answer = null;
    if (answer) answer({ stopped: true, ...this.progress });
  }
}
