// engine.run's progress on the built engine, under node's test runner: each
// report carries the output written since the one before, so that the
// reports laid end to end are what the run wrote up to the last of them.
//
// usage: VELDRIN_ENGINE=build/wasm/veldrin_engine.js node --test run_progress.test.mjs
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { createEngine } from '../../playground/src/engine.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const engine = await createEngine({ moduleUrl: pathToFileURL(path.resolve(process.env.VELDRIN_ENGINE)).href });

test('progress reports carry only the output written since the last one', () => {
  const source = readFileSync(path.join(here, 'programs', 'letters_slowly.vld'), 'utf8');
  const compiled = engine.compile(source);
  assert.equal(compiled.status, 0, compiled.console);
  const assembled = engine.assemble(compiled.asmBytes, source);
  assert.ok(assembled.ok, assembled.error);
  const reports = [];
  const ran = engine.run(assembled.com, { onProgress: (report) => reports.push(report) });
  assert.equal(ran.status, 0);
  assert.equal(ran.output, 'abcdefghijklmnopqrstuvwxyz');
  // Several reports, each with some of the letters, none of them twice.
  assert.ok(reports.length >= 5, `${reports.length} reports`);
  assert.ok(reports.filter((r) => r.output !== '').length >= 3);
  const reported = reports.map((r) => r.output).join('');
  assert.ok(ran.output.startsWith(reported), `reported ${JSON.stringify(reported)}`);
  assert.ok(reported.length < ran.output.length);
  for (let i = 1; i < reports.length; ++i) assert.ok(reports[i].instructions > reports[i - 1].instructions);
});
