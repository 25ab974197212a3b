// The playground page: wires the editors, the two engine workers, the
// examples menu and the URL fragment together. Every change of the source
// is compiled (engine_clients.js coalesces them) and written to the fragment;
// Run (or Ctrl+Enter) compiles, assembles and runs it in the run worker;
// with Profile ticked the run counts its instructions, and the page shows
// where they went (profile_view.js) until the source changes or a plain run.
//
// For the browser test and the figures script, window.playground holds the
// two views, compiledSource (the source whose result is shown) and runsEnded
// (the count of runs whose result is shown); a 'veldrin:asm' event follows
// each update of the .ASM view and of the line bands.
import './style.css';
import { Prec } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import examples from 'veldrin:examples';
import { createAsmView, createSourceView, markErrorLine, putCursorOnLine, replaceText, showText } from './editors.js';
import { Compiler, Runner, workerScriptUrl } from './engine_clients.js';
import { decodeFragment, encodeFragment } from './fragment.js';
import { debugGutter } from './debug_gutter.js';
import { PageDebugger } from './debug_page.js';
import { heatGutter } from './heat_gutter.js';
import { bandedLines, lineAtPointer, lineBands, showBands, showLinked } from './line_bands.js';
import { ProfileView, cursorLines } from './profile_view.js';

const DEFAULT_EXAMPLE = 'hello.vld';
const FRAGMENT_DELAY_MS = 250;
const PROGRESS_LINE = /^[^\s()]+\(\d+\)$/;
// The browser's storage: the last source typed, and the edits an example or
// a link replaced, offered back by the Restore button.
const LAST_SOURCE_KEY = 'veldrin-playground-last-source';
const KEPT_SOURCE_KEY = 'veldrin-playground-kept-source';
const element = (id) => document.getElementById(id);

let compiler = null;
let runner = null;
let sourceView = null;
let asmView = null;
let profileView = null;
let fragmentWrites = 0;
let fragmentTimer = 0;
let running = false;
let debuggerUi = null;
// The bands of the result shown, its map from .ASM line to source line, and
// the line the mouse or the cursor is on (in either view).
let bands = bandedLines([]);
let sourceLineOfAsm = new Uint32Array();
let pointed = { view: null, line: 0 };
// The source line of the asm statement whose line the last run's assembly
// refused, with the text it was refused for: a later compilation of that
// same text keeps the line marked.
let refusal = { source: null, line: 0 };

function setCompileStatus(text, failed) {
  element('compile-status').textContent = text;
  element('compile-status').classList.toggle('failed', failed);
}

// The console, its English meaning and the mark of the line, for the result
// of a compilation of `source` (that of the editor or of a run). The
// explanation's line of the meaning is left out: the meaning stands above
// the console. After a good compilation the console's progress line
// ("PROG.VLD(27)") is left out: it names no place of interest and reads like
// an error's.
function showDiagnostics(result, source) {
  const meaning = result.message ? result.message.meaning : '';
  const explanation = result.explanation.split('\n').filter((line) => line !== '' && line !== meaning);
  const shown = result.console.trimEnd().split('\n').filter((line) => result.status !== 0 || !PROGRESS_LINE.test(line));
  element('console').textContent = [...shown, ...explanation].filter(Boolean).join('\n');
  element('meaning').textContent = meaning;
  markErrorLine(sourceView, result.message ? result.line : refusal.source === source ? refusal.line : 0);
}

function showCompiled(data) {
  if (data.error) {
    setCompileStatus(`The engine failed: ${data.error}`, true);
    return;
  }
  const result = data.result;
  showText(asmView, result.asm);
  showLineBands(result.sourceLines);
  window.playground.compiledSource = data.source;
  window.dispatchEvent(new CustomEvent('veldrin:asm', { detail: { ms: data.ms } }));
  showDiagnostics(result, data.source);
  if (result.status === 0) setCompileStatus(`Compiled in ${data.ms.toFixed(1)} ms`, false);
  else setCompileStatus(result.line ? `Error on line ${result.line}` : 'Not compiled', true);
}

// The run's standard input and command tail, as typed.
const runInput = () => ({ stdin: element('stdin').value, tail: element('tail').value });

// The profile of a run (or a debug session's end) that has one; any other
// answer takes the last away.
function showProfile(answer) {
  const profile = answer.result?.profile;
  if (profile) profileView.show(profile);
  else profileView.clear();
}

function showLineBands(map) {
  sourceLineOfAsm = map;
  bands = bandedLines(map);
  showBands(sourceView, bands.source);
  showBands(asmView, bands.asm);
  showLinks();
}

// The source line pointed at, or that of the .ASM line pointed at.
function pointedSourceLine() {
  const { view, line } = pointed;
  if (view === sourceView) return line;
  if (view === asmView) return sourceLineOfAsm[line - 1] ?? 0;
  return 0;
}

function showLinks() {
  const sourceLine = pointedSourceLine();
  const asmLines = bands.asmLinesOf.get(sourceLine) ?? [];
  showLinked(sourceView, asmLines.length ? [sourceLine] : []);
  showLinked(asmView, asmLines);
}

function pointAt(view, line) {
  if (pointed.view === view && pointed.line === line) return;
  pointed = { view, line };
  showLinks();
}

// A click on an .ASM line puts the source cursor on its source line.
function goToSourceOf(event, view) {
  putCursorOnLine(sourceView, sourceLineOfAsm[lineAtPointer(view, event) - 1] ?? 0);
}

async function writeFragment(source) {
  const write = ++fragmentWrites;
  // A text UTF-8 cannot carry is reported by the compilation and not linked.
  if (!source.isWellFormed()) return;
  const fragment = await encodeFragment(source, runInput());
  if (write === fragmentWrites) history.replaceState(null, '', fragment);
}

// The fragment follows the text once typing pauses: browsers limit how
// often a page may replace its URL.
// The result of a run shown below is of the text before: once the text
// changes, it goes (a run still going shows its own when it ends).
function sourceChanged(source) {
  compiler?.compile(source);
  if (!running && debuggerUi.state === 'idle' && window.playground.runsEnded > 0) setRunState('Changed since the last run');
  debuggerUi.sourceEdited();
  // After the editor's update: a view takes no new transaction while it updates.
  queueMicrotask(() => profileView.clear());
  clearTimeout(fragmentTimer);
  fragmentTimer = setTimeout(() => {
    writeFragment(source);
    store(LAST_SOURCE_KEY, source);
  }, FRAGMENT_DELAY_MS);
}

// The storage may be missing or full (a private window): nothing is kept then.
function store(key, value) {
  try {
    localStorage.setItem(key, value);
  } catch {}
}

function stored(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

// Replaces the editor's text; edits of the user's own (a text that is no
// example's) are kept first, and the Restore button offers them back.
function replaceSource(text) {
  const current = sourceView.state.doc.toString();
  if (current === text) return;
  if (current.trim() !== '' && !examples.some((e) => e.source === current)) offerBack(current);
  replaceText(sourceView, text);
}

function offerBack(source) {
  store(KEPT_SOURCE_KEY, source);
  element('restore').hidden = false;
}

function restoreKept() {
  const kept = stored(KEPT_SOURCE_KEY);
  element('restore').hidden = true;
  if (kept === null) return;
  replaceSource(kept);
  element('examples').value = '';
  sourceView.focus();
}

function readLimit() {
  const text = element('limit').value.trim();
  return /^[0-9]+$/.test(text) ? Number(text) : null;
}

function setRunState(state, { status = '–', instructions = '–', time = '–', output = '', message = '' } = {}) {
  element('run-state').textContent = state;
  element('exit-status').textContent = status;
  element('instructions').textContent = instructions;
  element('run-time').textContent = time;
  element('output').textContent = output;
  element('run-message').textContent = message;
}

// The words for how a run ended: the user's Stop, the instruction limit of
// the page's field, a program the machine would not start, and a fault.
function endingOf(result) {
  if (result.kind === 'exited') return { state: 'Exited', message: '' };
  if (result.kind === 'limit') {
    return { state: 'Stopped at the instruction limit',
      message: result.message.replace(/ \(raise it with --limit N\)$/, '') +
        ': raise the Instruction limit above to let it run on (0: no limit).' };
  }
  if (result.instructions === 0) return { state: 'Not run', message: result.message };
  return { state: 'Program fault', message: result.message };
}

function showRun(answer, source) {
  refusal = { source, line: answer.assembled && !answer.assembled.ok ? answer.assembled.sourceLine : 0 };
  if (answer.stopped) {
    const count = answer.instructions.toLocaleString('en-US');
    return setRunState('Stopped by you', {
      instructions: count, output: answer.output,
      message: `You pressed Stop: the program was ended after about ${count} instructions; its output up to then is shown.`,
    });
  }
  if (answer.error) return setRunState('The engine failed', { message: answer.error });
  if (answer.compiled.status !== 0) {
    showDiagnostics(answer.compiled, source);
    return setRunState('Not compiled', { message: answer.compiled.message?.meaning ?? answer.compiled.console });
  }
  if (!answer.assembled.ok) {
    // The refusal names the .ASM line; the source line of its asm statement
    // is marked, as a compilation error's is.
    const { error, explanation, sourceLine } = answer.assembled;
    markErrorLine(sourceView, sourceLine);
    return setRunState('Not assembled', { message: [error, explanation].filter(Boolean).join('\n') });
  }
  const result = answer.result;
  const ending = endingOf(result);
  const cut = (what, shown, length) =>
    length > shown.length ? `The ${what} is cut: the first ${shown.length.toLocaleString('en-US')} of ` +
      `${length.toLocaleString('en-US')} characters are shown.` : '';
  const diskFull = result.diskFull ? `Disk full: the program wrote the ${result.diskLimit / (1 << 20)} MB a run ` +
    'may write; the write that went past it was cut short, and later ones were refused.' : '';
  setRunState(ending.state, {
    status: String(result.status),
    instructions: result.instructions.toLocaleString('en-US'),
    time: `${answer.ms.toFixed(0)} ms`,
    output: result.output,
    message: [ending.message, diskFull, cut('output', result.output, result.outputLength),
      result.errors, cut('standard error', result.errors, result.errorsLength)].filter(Boolean).join('\n'),
  });
}

// What a run (or a debug session) is given, or { error } when the limit is
// no number.
function readInput() {
  const limit = readLimit();
  if (limit === null) {
    setRunState('Not run', { message: 'The instruction limit is a whole number (0: no limit).' });
    return { error: true };
  }
  return { limit, ...runInput(), profile: element('profile').checked };
}

async function run() {
  if (!runner || running || debuggerUi.state !== 'idle') return;
  const input = readInput();
  if (input.error) return;
  running = true;
  const fromRunButton = document.activeElement === element('run');
  debuggerUi.lastStart = 'run';
  debuggerUi.update();
  if (fromRunButton) element('stop').focus();
  setRunState('Running…');
  showOutputPane();
  const source = sourceView.state.doc.toString();
  const answer = await runner.run(source, input.limit, input, showProgress).catch((error) => ({ error: error.message }));
  running = false;
  const fromStopButton = document.activeElement === element('stop');
  debuggerUi.update();
  // Focus left on the disabled Stop would fall to the page's body.
  if (fromStopButton || document.activeElement === document.body) element('run').focus();
  showRun(answer, source);
  showProfile(answer);
  ++window.playground.runsEnded;
}

// A run as it goes: the instructions so far and the output.
function showProgress({ instructions, output }) {
  element('instructions').textContent = instructions.toLocaleString('en-US');
  element('output').textContent = output;
}

// On a narrow screen the panes stand one below the other: the output is
// scrolled into view when a run starts.
function showOutputPane() {
  if (matchMedia('(max-width: 800px)').matches) element('output-pane').scrollIntoView({ block: 'start' });
}

function fillExamples() {
  const menu = element('examples');
  for (const { name } of examples) menu.add(new Option(name, name));
  // The menu keeps showing the example loaded, so that the arrow keys step
  // through the examples.
  menu.addEventListener('change', () => {
    const example = examples.find((e) => e.name === menu.value);
    if (example) replaceSource(example.source);
  });
}

function showRunInput({ stdin, tail }) {
  element('stdin').value = stdin;
  element('tail').value = tail;
}

async function restoreFromFragment() {
  const shared = await decodeFragment(location.hash);
  if (shared === null) return;
  showRunInput(shared);
  if (shared.source !== sourceView.state.doc.toString()) {
    replaceSource(shared.source);
    element('examples').value = '';
  }
}

async function fetchBytes(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  return response.arrayBuffer();
}

// The worker's script and the engine, loaded once: every worker after that,
// the one Stop starts too, is made from them without the network.
async function startEngines() {
  const scriptUrl = new URL('engine_worker.js', import.meta.url);
  const [script, wasm] = await Promise.all([fetchBytes(scriptUrl), fetchBytes(new URL('veldrin_engine.wasm', import.meta.url))]);
  const engine = { workerUrl: workerScriptUrl(script, scriptUrl), wasmBytes: new Uint8Array(wasm) };
  compiler = new Compiler(engine, showCompiled);
  compiler.compile(sourceView.state.doc.toString());
  runner = new Runner(engine);
  debuggerUi.client = runner;
  debuggerUi.update();
}

// The run's display for a debug session, and the page's controls.
const debuggerPage = {
  input: readInput,
  busy: () => running,
  started() {
    setRunState('Debugging…');
  },
  progress: showProgress,
  // A session that profiles shows the profile so far at each stop.
  stopped(stop) {
    if (stop.profile) profileView.show(stop.profile, { soFar: true });
  },
  ended(answer, source) {
    showRun(answer, source);
    showProfile(answer);
    ++window.playground.runsEnded;
  },
  changed() {
    element('run').disabled = runner === null || running || debuggerUi.state !== 'idle';
  },
};

function breakpointsChanged() {
  debuggerUi?.breakpointsChanged();
}

function stopPressed() {
  if (debuggerUi.state !== 'idle') debuggerUi.end();
  else runner?.stop();
}

// Offline use beyond this tab: the service worker caches the site. A
// browser without one (or a page not served over HTTP) goes on without it.
function registerServiceWorker() {
  navigator.serviceWorker?.register('sw.js').catch(() => {});
}

async function start() {
  const shared = await decodeFragment(location.hash);
  const initial = shared?.source ?? examples.find((e) => e.name === DEFAULT_EXAMPLE)?.source ?? '';
  // A visit without a link starts on the default example; the source typed
  // last time is offered back.
  const last = stored(LAST_SOURCE_KEY);
  // The breakpoints' gutter stands first, left of the line numbers.
  sourceView = createSourceView(element('source'), { text: initial, onChange: sourceChanged, onRun: run,
    extensions: [lineBands(pointAt), Prec.high(debugGutter({ onToggle: breakpointsChanged })), heatGutter(),
      cursorLines((line) => profileView.pointed(line))] });
  profileView = new ProfileView(sourceView, (line) => putCursorOnLine(sourceView, line));
  asmView = createAsmView(element('asm'), 'PROG.ASM, read-only',
    [lineBands(pointAt), EditorView.domEventHandlers({ click: goToSourceOf }),
      Prec.high(debugGutter({ onToggle: breakpointsChanged }))]);
  debuggerUi = new PageDebugger({ sourceView, asmView, client: null, page: debuggerPage });
  window.playground = { sourceView, asmView, compiledSource: null, runsEnded: 0, debugger: debuggerUi };
  fillExamples();
  if (shared !== null) showRunInput(shared);
  // The input fields are part of the link too.
  for (const id of ['stdin', 'tail']) {
    element(id).addEventListener('input', () => {
      clearTimeout(fragmentTimer);
      fragmentTimer = setTimeout(() => writeFragment(sourceView.state.doc.toString()), FRAGMENT_DELAY_MS);
    });
  }
  if (shared === null) element('examples').value = DEFAULT_EXAMPLE;
  if (last !== null && last !== initial && last.trim() !== '' && !examples.some((e) => e.source === last)) offerBack(last);
  element('restore').addEventListener('click', restoreKept);
  element('run').addEventListener('click', run);
  element('stop').addEventListener('click', stopPressed);
  document.addEventListener('keydown', (event) => {
    if (debuggerUi.key(event)) return;
    // The source editor runs on its own key binding and marks the event handled.
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey) && !event.defaultPrevented) {
      event.preventDefault();
      run();
    }
  });
  window.addEventListener('hashchange', restoreFromFragment);
  registerServiceWorker();
  setCompileStatus('Loading the compiler…', false);
  sourceView.focus();
  try {
    await startEngines();
  } catch (error) {
    setCompileStatus(`The compiler did not load: ${error.message}`, true);
  }
  if (location.hash && shared === null) {
    setRunState('Not run yet', { message: 'The link holds no readable source: an example is shown instead.' });
  }
}

start();
