// The playground's engine: the compiler, the assembler and dosrun's machine,
// built to WebAssembly (playground/engine, scripts/wasm_build.sh), behind
// a few calls on JavaScript strings and bytes. Works in a module worker and
// in node. Each call starts from a fresh state: the compiler and the program
// run in a directory of the module's in-memory file system that is emptied
// before and removed after, and the standard streams are captured as bytes.
// A source given as text is compiled as its UTF-8 bytes, the bytes a UTF-8
// file of it gives the command line, so both make the same .COM; a text
// holding a character UTF-8 cannot carry (half of a surrogate pair) is not
// compiled but reported, never replaced. The .ASM comes back as its bytes
// (asmBytes, what assemble() takes) and as text (UTF-8 when its bytes are,
// else read as CP866), with sourceLines: for each .ASM line (index 0 for
// line 1), the source line being read when it was written (0 for none). The
// compiler's console and a program's output are
// CP866, the code page of the compiler and of DOS, and come back decoded.
//
// createEngine(options): options are all optional:
//   wasmBytes    the bytes of veldrin_engine.wasm (an ArrayBuffer or view)
//   wasmUrl      else where to fetch it (a file: URL is read in node);
//                default: veldrin_engine.wasm beside the module's script
//   moduleFactory  the default export of veldrin_engine.js, for a bundler
//                that imports it itself
//   moduleUrl    else where to import veldrin_engine.js from; default:
//                beside this file
//   environment  { NAME: text } the module's environment variables, read as
//                it starts: CPU8086_TRANSLATE_AFTER, the entries into a
//                block of the 8086 core before it is translated into
//                WebAssembly (a number, or "never"; default 16)
//
// A run's program has the run's directory as its only drive, under dosrun's
// rules (no name reaches above it; CON, NUL, AUX and PRN are devices), and
// may write at most diskLimit bytes there; diskFull says that a write was
// cut short or refused for that.
//
// Beyond the shared contract of the page: run()'s answer also gives
// `translations`, the blocks of the 8086 core translated into WebAssembly
// during the run; assemble() also takes the source
// and names the asm statement of a refused line (sourceLine, explanation, as
// veldrin-build does); run() also takes onProgress, called as the program
// runs (about every 20,000,000 instructions) with { instructions, output }:
// the count so far and the output written since the last call; it also
// gives `errors` (the
// program's standard error, decoded from CP866) and takes `files`
// ({ NAME: bytes } put into the program's directory before it starts;
// `files` of the answer then holds those among them that the program
// changed, and the new ones).

// The debugger, one session at a time (playground/engine/debug_session.h
// says what its answers hold):
//   debugStart(source, { limit, tail, stdin, files, profile }) builds and
//     loads the program: { ok, error, compiled, assembled }, the last two
//     compile()'s and assemble()'s answers for its build (assembled null
//     when it did not compile); a new session ends the one before. With
//     profile, every stop and the result at the end carry `profile`, the
//     profile of the instructions run so far, as runProfiled()'s
//   debugBreakpoints(lines, asmLines) replaces the breakpoints, by source
//     line and by .ASM line: { source, asm }, for each asked for
//     { requested, line, verified, message }
//   debugCommand("continue" | "next" | "stepIn" | "stepOut") begins a
//     command at a stop: false while one runs or after the end
//   debugAdvance(budget) runs a slice of the command, at most `budget`
//     instructions: { state: "running" | "stopped" | "ended", instructions,
//     output (written since the last slice), stop (when stopped), result
//     (when ended: run()'s answer) }
//   debugPause() the command running stops at its next slice, as a pause
//   debugEntry() the stop before the first instruction ("entry")
//   debugScopes(frame), debugChildren(ref), debugMemory(where, length,
//     frame) at a stop: a frame's scopes, the variables under a reference,
//     the bytes at an address or a variable ({ address, bytes, and for a
//     variable, variable: { name, type } })
//   debugEnd() ends the session
// Those that answer at a stop throw the engine's reason when they cannot.

const TEXT_DECODER = new TextDecoder();
const TEXT_ENCODER = new TextEncoder();

export async function createEngine(options = {}) {
  // The addresses are worked out only when needed: a bundle that hands in
  // the factory and the bytes may have no URL of its own.
  const moduleUrl = () => options.moduleUrl ?? new URL("./veldrin_engine.js", import.meta.url).href;
  const factory = options.moduleFactory ?? (await import(moduleUrl())).default;
  const wasmBinary = options.wasmBytes ?? (await loadBytes(options.wasmUrl ?? new URL("veldrin_engine.wasm", moduleUrl()).href));
  // Only when asked: a module built before it had the environment has no ENV.
  const environment = options.environment ?? {};
  const preRun = Object.keys(environment).length ? [(m) => Object.assign(m.ENV, environment)] : [];
  const module = await factory({ wasmBinary, print: () => {}, printErr: () => {}, preRun });
  return new Engine(module);
}

async function loadBytes(url) {
  if (String(url).startsWith("file:")) {
    const fsModule = "node:fs/promises";  // named at run time, so that bundlers leave it alone
    const { readFile } = await import(fsModule);
    return readFile(new URL(url));
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`cannot load ${url}: ${response.status}`);
  return response.arrayBuffer();
}

class Engine {
  #module;

  constructor(module) {
    this.#module = module;
  }

  compile(source, name = "PROG.VLD") {
    const unkept = unencodableCharacter(source);
    if (unkept) return unkeptResult(unkept, name);
    return compileAnswer(this.#call("engine_compile", [name, "string"], [source, "text"]));
  }

  // `asm`: compile()'s asmBytes (or a text, taken as UTF-8). `source`, the
  // Veldrin source it was compiled from, names the asm statement a refused
  // line came from (sourceLine, explanation).
  assemble(asm, source = "") {
    return assembleAnswer(this.#call("engine_assemble", [asm, "bytes"], [source, "text"]));
  }

  run(com, options = {}) {
    return runAnswer(this.#runCall("engine_run", [com, "bytes"], options));
  }

  // The run of `source`'s program (compiled as PROG.VLD) with the profile
  // on: run()'s answer and `profile`, { instructions, lines, functions } as
  // veldrin-run --profile-out writes it: each source line that ran, with
  // its instructions and share (a fraction of 1), and each function with
  // its line and its own and its callees' instructions and shares, the
  // most first. A source that does not build runs nothing (status 125).
  // `compiled` and `assembled` are compile()'s and assemble()'s answers for
  // the build (assembled null when it did not compile).
  runProfiled(source, options = {}) {
    const unkept = unencodableCharacter(source);
    if (unkept) return { ...notStarted(unkeptResult(unkept, "PROG.VLD").message.text), profile: null, ...unkeptBuild(unkept) };
    const fields = this.#runCall("engine_run_profiled", [source, "text"], options);
    return { ...runAnswer(fields), profile: null, ...profileOf(fields), ...buildAnswers(fields) };
  }

  #runCall(entry, program, { limit = 0, tail = "", stdin = new Uint8Array(), files = {}, onProgress = null } = {}) {
    this.#module.onRunProgress = onProgress && ((instructions, text) => onProgress({ instructions, output: TEXT_DECODER.decode(text) }));
    try {
      return this.#call(entry, program, [limit, "number"], [tail, "string"], [stdin, "bytes"], [files, "files"]);
    } finally {
      this.#module.onRunProgress = null;
    }
  }

  // The debugger: one session at a time (see the file's head).
  debugStart(source, { limit = 0, tail = "", stdin = new Uint8Array(), files = {}, profile = false } = {}) {
    const unkept = unencodableCharacter(source);
    if (unkept) return { ok: false, error: unkeptResult(unkept, "PROG.VLD").message.text, ...unkeptBuild(unkept) };
    const fields = this.#call("engine_debug_start", [source, "text"], [tail, "string"], [stdin, "bytes"], [limit, "number"],
      [profile ? 1 : 0, "number"], [files, "files"]);
    return { ok: numberField(fields, "ok") === 1, error: textField(fields, "error"), ...buildAnswers(fields) };
  }

  debugBreakpoints(lines = [], asmLines = []) {
    return this.#debugJson(this.#call("engine_debug_breakpoints", [lines, "words"], [asmLines, "words"]), "verified");
  }

  debugCommand(command) {
    return numberField(this.#call("engine_debug_command", [command, "string"]), "ok") === 1;
  }

  debugPause() {
    this.#module._engine_debug_pause();
  }

  debugAdvance(budget) {
    const fields = this.#call("engine_debug_advance", [budget, "number"]);
    const state = textField(fields, "state");
    const slice = { state, instructions: numberField(fields, "instructions"), output: textField(fields, "output_text") };
    if (state === "stopped") slice.stop = this.#debugJson(fields, "stop");
    if (state === "ended") slice.result = { ...runAnswer(fields), ...profileOf(fields) };
    return slice;
  }

  debugEntry() {
    return this.#debugJson(this.#call("engine_debug_entry"), "stop");
  }

  debugScopes(frame = 0) {
    return this.#debugJson(this.#call("engine_debug_scopes", [frame, "number"]), "scopes");
  }

  debugChildren(ref) {
    return this.#debugJson(this.#call("engine_debug_children", [ref, "number"]), "variables");
  }

  debugMemory(where, length = 0, frame = 0) {
    const fields = this.#call("engine_debug_memory", [String(where), "string"], [length, "number"], [frame, "number"]);
    return { ...this.#debugJson(fields, "memory"), bytes: fields.get("bytes") };
  }

  debugEnd() {
    this.#module._engine_debug_end();
  }

  // A JSON field of a debugger's answer; its error thrown when it has none.
  #debugJson(fields, name) {
    if (!fields.has(name)) throw new Error(textField(fields, "error") || `the engine gave no ${name}`);
    return JSON.parse(textField(fields, name));
  }

  // Calls an entry point with its arguments, each [value, kind]: "string" a
  // NUL-terminated UTF-8 string, "text" and "bytes" a pointer and a length
  // (text as UTF-8), "number" a double, "words" an array of 32-bit numbers
  // as a pointer and a count, "files" staged before the call.
  // Returns the answer's fields, by name, as bytes.
  #call(entry, ...args) {
    const m = this.#module;
    const allocated = [];
    const place = (bytes, terminated) => {
      const pointer = m._malloc(bytes.length + (terminated ? 1 : 0));
      allocated.push(pointer);
      m.HEAPU8.set(bytes, pointer);
      if (terminated) m.HEAPU8[pointer + bytes.length] = 0;
      return pointer;
    };
    const argv = [];
    try {
      for (const [value, kind] of args) {
        if (kind === "string") argv.push(place(TEXT_ENCODER.encode(value), true));
        else if (kind === "number") argv.push(Number(value));
        else if (kind === "files") this.#stageFiles(value, place);
        else if (kind === "words") {
          const words = Uint32Array.from(value);
          argv.push(place(new Uint8Array(words.buffer), false), words.length);
        }
        else {
          const bytes = kind === "text" ? TEXT_ENCODER.encode(value) : asBytes(value);
          argv.push(place(bytes, false), bytes.length);
        }
      }
      m["_" + entry](...argv);
      return this.#results();
    } finally {
      for (const pointer of allocated) m._free(pointer);
    }
  }

  #stageFiles(files, place) {
    const m = this.#module;
    m._engine_clear_staged_files();
    for (const [name, contents] of Object.entries(files)) {
      const bytes = asBytes(contents);
      m._engine_stage_file(place(TEXT_ENCODER.encode(name), true), place(bytes, false), bytes.length);
    }
  }

  #results() {
    const m = this.#module;
    const fields = new Map();
    const count = m._engine_result_count();
    for (let i = 0; i < count; ++i) {
      const namePointer = m._engine_result_name(i);
      const nameEnd = m.HEAPU8.indexOf(0, namePointer);
      const name = TEXT_DECODER.decode(m.HEAPU8.subarray(namePointer, nameEnd));
      const data = m._engine_result_data(i);
      fields.set(name, m.HEAPU8.slice(data, data + m._engine_result_size(i)));
    }
    return fields;
  }
}

function compileAnswer(fields) {
  return {
    status: numberField(fields, "status"),
    asm: textField(fields, "asm"),
    asmBytes: fields.get("asm_bytes") ?? new Uint8Array(),
    sourceLines: lineNumbers(fields.get("source_lines")),
    console: textField(fields, "console"),
    message: fields.has("message") ? { text: textField(fields, "message"), meaning: textField(fields, "meaning") } : null,
    line: numberField(fields, "line"),
    explanation: textField(fields, "explanation"),
  };
}

function assembleAnswer(fields) {
  return {
    ok: numberField(fields, "ok") === 1,
    com: fields.get("com"),
    error: textField(fields, "error"),
    line: numberField(fields, "line"),
    sourceLine: numberField(fields, "source_line"),
    explanation: textField(fields, "explanation"),
  };
}

// The fields named `prefix` + NAME, by NAME.
function stepFields(fields, prefix) {
  const step = new Map();
  for (const [key, bytes] of fields) {
    if (key.startsWith(prefix)) step.set(key.slice(prefix.length), bytes);
  }
  return step;
}

// { compiled, assembled } of a build's answer (playground/engine/
// debug_program_build.h): assembled null when it did not compile.
function buildAnswers(fields) {
  const assembled = stepFields(fields, "assemble:");
  return { compiled: compileAnswer(stepFields(fields, "compile:")), assembled: assembled.size ? assembleAnswer(assembled) : null };
}

// run()'s answer for a program that does not start, as the engine gives it.
function notStarted(message) {
  const fields = { kind: "stopped", status: "125", instructions: "0", message };
  return runAnswer(new Map(Object.entries(fields).map(([name, text]) => [name, TEXT_ENCODER.encode(text)])));
}

// What a build of a source UTF-8 cannot carry answers: compile()'s refusal.
function unkeptBuild(unkept) {
  return { compiled: unkeptResult(unkept, "PROG.VLD"), assembled: null };
}

// run()'s answer from the entry's fields (also at a debug session's end).
function runAnswer(fields) {
  const written = {};
  for (const [key, bytes] of fields) {
    if (key.startsWith("file:")) written[key.slice(5)] = bytes;
  }
  return {
    kind: textField(fields, "kind"),
    status: numberField(fields, "status"),
    instructions: numberField(fields, "instructions"),
    translations: numberField(fields, "translations"),
    output: textField(fields, "output_text"),
    outputBytes: fields.get("output") ?? new Uint8Array(),
    errors: textField(fields, "errors"),
    message: textField(fields, "message"),
    diskFull: numberField(fields, "disk_full") === 1,
    diskLimit: numberField(fields, "disk_limit"),
    files: written,
  };
}

// { profile } when the answer has one, else nothing.
function profileOf(fields) {
  return fields.has("profile") ? { profile: JSON.parse(textField(fields, "profile")) } : {};
}

// The line and column (1-based, in characters) of the first character of
// `text` that UTF-8 cannot carry, a lone half of a surrogate pair; null when
// there is none.
export function unencodableCharacter(text) {
  if (text.isWellFormed()) return null;
  const lone = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/.exec(text);
  const before = text.slice(0, lone.index).split("\n");
  return { line: before.length, column: before.at(-1).length + 1 };
}

function unkeptResult({ line, column }, name) {
  const text = `${name}(${line}): the character in column ${column} cannot be written as UTF-8`;
  const meaning = "The source holds half of a surrogate pair, which no file can hold: delete it and type the character again.";
  return { status: 2, asm: "", asmBytes: new Uint8Array(), sourceLines: new Uint32Array(), console: text + "\n", message: { text, meaning }, line, explanation: "" };
}

function asBytes(value) {
  if (value instanceof Uint8Array) return value;
  if (typeof value === "string") return TEXT_ENCODER.encode(value);
  if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  return new Uint8Array(value);
}

function lineNumbers(bytes) {
  if (!bytes) return new Uint32Array();
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return Uint32Array.from({ length: bytes.length / 4 }, (_, i) => view.getUint32(i * 4, true));
}

function textField(fields, name) {
  const bytes = fields.get(name);
  return bytes ? TEXT_DECODER.decode(bytes) : "";
}

function numberField(fields, name) {
  return Number(textField(fields, name) || "0");
}
