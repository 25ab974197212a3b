// node engine_driver.mjs ENGINE.js [ENVIRONMENT]: the playground's engine
// (engine.js over the built veldrin_engine.js and .wasm) for a test in
// another language; ENVIRONMENT, a JSON object, is the module's environment
// (createEngine's `environment`).
// Reads one JSON request per line on standard input and answers each with
// one JSON line: the call's result, bytes (Uint8Array) as base64 strings.
//   {"call": "compile", "args": [source, name]}
//   {"call": "assemble", "args": [asm, source]}  asm a text or {"base64": bytes}
//   {"call": "run", "args": [com, options]}   com and the files' bytes as base64
//   {"call": "runProfiled", "args": [source, options]}  the same options
import { createInterface } from "node:readline";
import { pathToFileURL } from "node:url";
import { createEngine } from "../../playground/src/engine.js";

const moduleUrl = pathToFileURL(process.argv[2]).href;
const engine = await createEngine({ moduleUrl, environment: JSON.parse(process.argv[3] ?? "{}") });

const bytesOf = (base64) => new Uint8Array(Buffer.from(base64, "base64"));
const jsonOf = (value) =>
  JSON.stringify(value, (key, v) => (v instanceof Uint8Array ? Buffer.from(v).toString("base64") : v));

function call({ call, args }) {
  if (call === "compile") return engine.compile(...args);
  if (call === "assemble") {
    const [asm, source] = args;
    return engine.assemble(asm.base64 === undefined ? asm : bytesOf(asm.base64), source);
  }
  if (call === "run" || call === "runProfiled") {
    const [program, options = {}] = args;
    const files = Object.fromEntries(Object.entries(options.files ?? {}).map(([name, b]) => [name, bytesOf(b)]));
    const stdin = bytesOf(options.stdin ?? "");
    if (call === "runProfiled") return engine.runProfiled(program, { ...options, files, stdin });
    return engine.run(bytesOf(program), { ...options, files, stdin });
  }
  throw new Error(`no call ${call}`);
}

for await (const line of createInterface({ input: process.stdin })) {
  process.stdout.write(jsonOf(call(JSON.parse(line))) + "\n");
}
