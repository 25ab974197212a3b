// node engine_speed.mjs ENGINE.js PROGRAM.COM SOURCE.VLD ROUNDS
// The playground's engine (engine.js) in node: the seconds of one run of
// PROGRAM.COM (no limit) and of engine.compile on SOURCE.VLD (the best and
// the median of ROUNDS compilations, after one to warm up). Prints
// "run SECONDS INSTRUCTIONS STATUS" and "compile BEST MEDIAN LINES".
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import { createEngine } from "../../playground/src/engine.js";

const [engineJs, comPath, sourcePath, rounds = "20"] = process.argv.slice(2);
const engine = await createEngine({ moduleUrl: pathToFileURL(engineJs).href });

const source = new TextDecoder("ibm866").decode(readFileSync(sourcePath));
const times = [];
for (let round = 0; round <= Number(rounds); ++round) {
  const start = performance.now();
  const compiled = engine.compile(source, "PROG.VLD");
  if (compiled.status !== 0) throw new Error(`the source does not compile: ${compiled.console}`);
  if (round > 0) times.push((performance.now() - start) / 1000);
}
times.sort((a, b) => a - b);
const lines = source.split("\n").length;

const com = new Uint8Array(readFileSync(comPath));
const start = performance.now();
const ran = engine.run(com);
const seconds = (performance.now() - start) / 1000;
console.log(`run ${seconds} ${ran.instructions} ${ran.status}`);
console.log(`compile ${times[0]} ${times[times.length >> 1]} ${lines}`);
