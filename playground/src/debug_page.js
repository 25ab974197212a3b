// The page's debugger: one debug session at a time in the run worker, and
// all the page shows of it. The state of a session is held here alone:
// what it is doing (debug_controls.js), the last stop, the frame shown, the
// variables opened and the memory asked for.
//
// new PageDebugger({ sourceView, asmView, client, page }):
//   client  the Runner of engine_clients.js, whose debug() drives the
//           session in the run worker, or null until the engine is loaded.
//   page    what the rest of the page does: input() -> { limit, stdin,
//           tail, profile } or { error }, busy() (a plain run is going),
//           started(), progress(p), stopped(stop) and ended(answer,
//           source) for the run's display (and its profile, when the
//           session profiles), changed() when the controls change.
// state is 'idle', 'running' or 'stopped' (stops counts the
// stops shown, for the browser test); start() begins a
// session, control(id) does what a control's button does, breakpointsChanged()
// sends the breakpoints to the session going, sourceEdited() notes that the
// text is no longer the program's, key(event) handles a shortcut.
import { CONTROLS, applies, controlFor, titleOf } from './debug_controls.js';
import { breakpointLines, markUnverified, setBreakpointLines, showCurrentLine } from './debug_gutter.js';
import { changedFlags, endText, renderCallStack, renderRegisters, renderScopes, stopText } from './debug_panels.js';
import { memoryTarget, renderMemory } from './memory_view.js';

const element = (id) => document.getElementById(id);
const MEMORY_LENGTH_LIMIT = 4096;

export class PageDebugger {
  constructor({ sourceView, asmView, client, page }) {
    this.sourceView = sourceView;
    this.asmView = asmView;
    this.client = client;
    this.page = page;
    this.state = 'idle';
    this.stops = 0;
    this.stop = null;
    this.frame = 0;
    this.expanded = new Set();
    this.memory = { target: null, address: 0, bytes: null };
    this.lastControl = null;
    // The button that began the last run or session, 'run' or 'debug'
    // (the page sets 'run'): focus goes back to it when it ends.
    this.lastStart = 'run';
    for (const control of CONTROLS) {
      const button = element(control.id);
      button.title = titleOf(control);
      button.setAttribute('aria-keyshortcuts', control.shown);
      if (control.id !== 'stop') button.addEventListener('click', () => this.control(control.id));
    }
    element('memory-form').addEventListener('submit', (event) => {
      event.preventDefault();
      this.askMemory(element('memory-at').value);
    });
    element('debug-close').addEventListener('click', () => this.closePanels());
    this.update();
  }

  // Whether a control applies now: Debug also waits for the engine and for
  // a plain run to end; Stop ends a plain run too.
  enabled(id) {
    const control = CONTROLS.find((c) => c.id === id);
    if (id === 'debug') return this.state === 'idle' && typeof this.client?.debug === 'function' && !this.page.busy();
    if (id === 'stop') return applies(control, this.state) || this.page.busy();
    return applies(control, this.state);
  }

  update() {
    const focused = document.activeElement;
    for (const { id } of CONTROLS) element(id).disabled = !this.enabled(id);
    // A control that went disabled under the focus would drop it to the
    // page's body: it goes to the control that applies now.
    if (focused?.disabled || document.activeElement === document.body) this.keepFocus(focused);
    this.page.changed();
  }

  keepFocus(from) {
    if (from !== null && from !== document.body && !from?.closest?.('.toolbar, #debug-bar')) return;
    const order = {
      running: ['pause', 'stop'], stopped: [this.lastControl, 'continue'],
      idle: this.page.busy() ? ['stop'] : [this.lastStart, 'run'],
    }[this.state];
    const next = order.map((id) => id && element(id)).find((button) => button && !button.disabled);
    next?.focus();
  }

  key(event) {
    // During a plain run only Stop's shortcut applies.
    const control = controlFor(event, this.state === 'idle' && this.page.busy() ? 'running' : this.state);
    if (!control || !this.enabled(control.id)) return false;
    event.preventDefault();
    if (control.id === 'stop') element('stop').click();
    else this.control(control.id);
    return true;
  }

  control(id) {
    if (!this.enabled(id)) return;
    if (id === 'debug') return this.start();
    const control = CONTROLS.find((c) => c.id === id);
    if (id !== 'pause' && id !== 'stop') this.lastControl = id;
    if (id === 'stop') return this.end();
    if (id !== 'pause') this.running();
    this.client.command(control.command);
  }

  async start() {
    const input = this.page.input();
    if (input.error) return;
    const source = this.sourceView.state.doc.toString();
    // Running from the start: a program that meets no breakpoint is paused.
    this.state = 'running';
    this.stop = null;
    this.lastControl = null;
    this.lastStart = 'debug';
    this.edited = false;
    this.openPanels();
    this.showState('Running…');
    this.clearPanels();
    this.update();
    this.page.started();
    const options = { breakpoints: breakpointLines(this.sourceView), asmBreakpoints: breakpointLines(this.asmView), stopOnEntry: false,
      profile: Boolean(input.profile) };
    const answer = await this.client.debug(source, input.limit, input, options, {
      onStopped: (stop) => this.stopped(stop),
      onProgress: (progress) => this.page.progress(progress),
      onBreakpoints: (message) => this.verified(message),
    }).catch((error) => ({ error: error.message }));
    this.ended(answer, source);
  }

  // The user's Stop: the worker is ended, and the session's answer says so.
  end() {
    this.client.stop();
  }

  running() {
    this.state = 'running';
    this.showState('Running…');
    showCurrentLine(this.sourceView, 0);
    showCurrentLine(this.asmView, 0);
    this.update();
  }

  stopped(stop) {
    const first = this.stop === null;
    const flagsBefore = this.stop?.flags;
    this.stop = stop;
    this.state = 'stopped';
    this.frame = 0;
    this.page.progress({ instructions: stop.instructions, output: stop.output });
    this.page.stopped(stop);
    this.showState(stopText(stop));
    element('debug-fault').textContent = stop.reason === 'exception'
      ? `${stop.description}. The program cannot go on: Continue or a step ends it here.` : '';
    this.showFrame(0);
    renderRegisters(element('registers'), stop.registers, stop.flags, [...(stop.changed ?? []), ...changedFlags(flagsBefore, stop.flags)]);
    if (this.memory.target !== null) this.showMemory(this.memory.target, !first);
    this.update();
    ++this.stops;
  }

  ended(answer, source) {
    this.state = 'idle';
    showCurrentLine(this.sourceView, 0);
    showCurrentLine(this.asmView, 0);
    markUnverified(this.sourceView, []);
    markUnverified(this.asmView, []);
    this.showState(endText(answer));
    this.update();
    this.page.ended(answer, source);
  }

  // The frame's lines in both views; the innermost frame's variables are
  // the stop's own, another's are asked for.
  showFrame(index) {
    this.frame = index;
    const frames = this.stop.frames ?? [];
    renderCallStack(element('call-stack'), frames, index, (chosen) => this.chooseFrame(chosen));
    const frame = frames[index] ?? this.stop;
    // The source last: where the panes stand one below the other, the page
    // scrolls to the line scrolled to last.
    showCurrentLine(this.asmView, frame.asmLine ?? 0);
    showCurrentLine(this.sourceView, frame.line ?? 0);
    if (index === 0) this.showScopes(this.stop.scopes ?? {});
  }

  async chooseFrame(index) {
    this.showFrame(index);
    if (index === 0) return;
    const scopes = await this.client.scopes(index).then((answer) => answer.scopes, () => null);
    if (scopes && this.frame === index) this.showScopes(scopes);
  }

  showScopes(scopes) {
    renderScopes(element('scopes'), scopes, {
      expanded: this.expanded,
      children: (ref) => this.client.children(ref).then((answer) => answer.variables),
      toggled: (path, open) => (open ? this.expanded.add(path) : this.expanded.delete(path)),
    });
  }

  // The places the session gave the breakpoints asked for: { source, asm },
  // each [{ requested, line, verified }]. One moved to the next line with
  // code moves there in the gutter too; one the program cannot stop at is
  // shown hollow on its line.
  verified({ source = [], asm = [] }) {
    for (const [view, places] of [[this.sourceView, source], [this.asmView, asm]]) {
      const moved = new Map(places.filter((p) => p.verified && p.line !== p.requested).map((p) => [p.requested, p.line]));
      if (moved.size) setBreakpointLines(view, breakpointLines(view).map((line) => moved.get(line) ?? line));
      markUnverified(view, places.filter((place) => !place.verified).map((place) => place.requested));
    }
  }

  breakpointsChanged() {
    if (this.state === 'idle') return;
    this.client.setBreakpoints(breakpointLines(this.sourceView), breakpointLines(this.asmView));
  }

  askMemory(text) {
    const target = memoryTarget(text, this.stop?.registers);
    element('memory-message').textContent = target.error ?? '';
    if (target.error) return;
    this.memory.target = target;
    if (this.state === 'stopped') this.showMemory(target, false);
    else element('memory-message').textContent = 'The memory is shown when the program stops.';
  }

  // The memory at the target; against the bytes last shown at the same
  // address when `compare`.
  async showMemory(target, compare) {
    const length = Math.min(Math.max(1, Number(element('memory-length').value) || 64), MEMORY_LENGTH_LIMIT);
    const answer = await this.client.memory({ ...target, length, frame: this.frame }).catch((error) => ({ error: error.message }));
    if (answer.error) {
      element('memory-message').textContent = answer.error;
      return;
    }
    const bytes = Uint8Array.from(answer.bytes);
    const previous = compare && this.memory.address === answer.address ? this.memory.bytes : null;
    this.memory = { target, address: answer.address, bytes };
    renderMemory(element('memory'), answer.address, bytes, previous);
  }

  // The bar's words, and a note while the text differs from the program run.
  showState(text) {
    this.stateText = text;
    const note = this.edited && this.state !== 'idle' ? ' · The source has changed: Stop, then Debug to run the new text.' : '';
    element('debug-state').textContent = text + note;
  }

  // The editor's text changed: the session goes on with the program it began.
  sourceEdited() {
    if (this.state === 'idle' || this.edited) return;
    this.edited = true;
    this.showState(this.stateText);
  }

  clearPanels() {
    element('debug-fault').textContent = '';
    for (const id of ['call-stack', 'scopes', 'registers', 'memory']) element(id).replaceChildren();
  }

  openPanels() {
    document.body.classList.add('debug-open');
    element('debug-bar').hidden = false;
    element('debug-pane').hidden = false;
  }

  closePanels() {
    if (this.state !== 'idle') this.end();
    document.body.classList.remove('debug-open');
    element('debug-bar').hidden = true;
    element('debug-pane').hidden = true;
    element('debug').focus();
  }
}
