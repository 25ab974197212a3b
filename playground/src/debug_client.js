// The page's side of a debug session in the run worker (engine_worker.js
// holds its messages): new DebugClient(runner) talks to the worker that
// runner (engine_clients.js) keeps.
//
// debug(request, { onStopped, onProgress, onBreakpoints }) starts a session
// and resolves with the worker's 'ran' answer when the program ends or is
// ended; onProgress sees { instructions, output } with all the output so
// far, onStopped each stop, onBreakpoints each { source, asm } of places.
// command(name) and setBreakpoints(source, asm) send; children(ref),
// scopes(frame) and memory(target, length) resolve with the answer (the
// worker answers in order), or reject with its error. stop() ends the
// session: the worker is asked to, and ended and replaced when it does not
// answer within stopWaitMs (default STOP_WAIT_MS).
const STOP_WAIT_MS = 2000;

export class DebugClient {
  constructor(runner, { stopWaitMs = STOP_WAIT_MS } = {}) {
    this.runner = runner;
    this.stopWaitMs = stopWaitMs;
    this.worker = null;
    this.waiting = [];
    this.finish = null;
    this.progress = { instructions: 0, output: '' };
  }

  async debug(request, { onStopped, onProgress, onBreakpoints }) {
    const worker = await this.runner.worker;
    this.worker = worker;
    this.progress = { instructions: 0, output: '' };
    const took = (data) => {
      this.progress = { instructions: data.instructions ?? this.progress.instructions, output: this.progress.output + (data.output ?? '') };
      onProgress(this.progress);
    };
    return new Promise((resolve) => {
      this.finish = (answer) => {
        this.finish = null;
        this.worker = null;
        for (const { reject } of this.waiting.splice(0)) reject(new Error('the program ended'));
        resolve(answer);
      };
      worker.onmessage = ({ data }) => {
        if (data.type === 'progress') took(data);
        else if (data.type === 'stopped') {
          took(data);
          onStopped(data);
        } else if (data.type === 'breakpoints') onBreakpoints(data.verified);
        else if (data.type === 'ran') this.ended(data);
        else this.answered(data);
      };
      worker.postMessage({ type: 'debug', id: 0, ...request });
    });
  }

  ended(data) {
    if (data.error) this.replaceWorker();
    const output = this.progress.output + (data.output ?? '');
    this.finish?.(data.stopped ? { ...data, output, instructions: data.instructions ?? this.progress.instructions } : data);
  }

  answered(data) {
    const at = this.waiting.findIndex((request) => request.type === data.type);
    if (at < 0) return;
    const [{ resolve, reject }] = this.waiting.splice(at, 1);
    if (data.error) reject(new Error(data.error));
    else resolve(data);
  }

  ask(type, message) {
    if (!this.worker) return Promise.reject(new Error('no program is being debugged'));
    return new Promise((resolve, reject) => {
      this.waiting.push({ type, resolve, reject });
      this.worker.postMessage({ type, ...message });
    });
  }

  command(command) {
    this.worker?.postMessage({ type: 'debugCommand', command });
  }

  setBreakpoints(breakpoints, asmBreakpoints) {
    this.worker?.postMessage({ type: 'setBreakpoints', breakpoints, asmBreakpoints });
  }

  children(ref) {
    return this.ask('children', { ref }).then((answer) => answer.variables);
  }

  scopes(frame) {
    return this.ask('scopes', { frame }).then((answer) => answer.scopes);
  }

  memory(target, length) {
    return this.ask('memory', { ...target, length });
  }

  stop() {
    if (!this.worker) return;
    this.command('stop');
    const finish = this.finish;
    setTimeout(() => {
      if (this.finish !== finish || !finish) return;
      this.replaceWorker();
      finish({ stopped: true, ...this.progress });
    }, this.stopWaitMs);
  }

  // A worker that failed or hangs is ended; the runner starts a fresh one.
  replaceWorker() {
    this.worker?.terminate();
    this.runner.restart();
  }
}
