// PROG.DBG as veldrin-build -g writes it, on the programs of tests/programs
// and examples/: the .ASM byte for byte veldrin's; valid against
// docs/debug-info.schema.json; every byte of
// the code and strings held by an .ASM line; source lines in the order a
// one-pass compiler reads them; every statement line with code; and, through
// the adapter, the frame offsets of locals finding the values the code
// stored (a table of programs and lines where the values are known).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import Ajv from 'ajv';
import { DebugClient } from '@vscode/debugadapter-testsupport';

const here = path.dirname(fileURLToPath(import.meta.url));
const tree = path.resolve(here, '../..');
const build = process.env.VELDRIN_BUILD;
const schema = JSON.parse(fs.readFileSync(path.join(tree, 'docs', 'debug-info.schema.json'), 'utf8'));
const validate = new Ajv({ allErrors: true }).compile(schema);

const sources = [
  ...fs.readdirSync(path.join(tree, 'tests', 'programs')).filter((f) => f.endsWith('.vld')).map((f) => path.join(tree, 'tests', 'programs', f)),
  ...fs.readdirSync(path.join(tree, 'examples')).filter((f) => f.endsWith('.vld')).map((f) => path.join(tree, 'examples', f)),
];

function buildWithDebugInfo(source) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrin-dbg-'));
  const copy = path.join(dir, path.basename(source));
  fs.copyFileSync(source, copy);
  execFileSync(path.join(build, 'tools', 'veldrin-build'), ['-g', copy], { env: { ...process.env, VELDRIN_BUILD: build }, stdio: 'pipe' });
  const stem = path.basename(source, '.vld').toUpperCase();
  // The same source compiled by veldrin alone, elsewhere.
  const plain = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrin-plain-'));
  fs.copyFileSync(source, path.join(plain, path.basename(source)));
  execFileSync(path.join(build, 'compiler', 'veldrin'), [path.basename(source)], { cwd: plain, stdio: 'pipe' });
  return {
    assembly: fs.readFileSync(path.join(dir, `${stem}.ASM`)),
    plainAssembly: fs.readFileSync(path.join(plain, `${stem}.ASM`)),
    source: fs.readFileSync(copy, 'latin1').split('\n'),
    image: fs.readFileSync(path.join(dir, `${stem}.COM`)),
    info: JSON.parse(fs.readFileSync(path.join(dir, `${stem}.DBG`), 'utf8')),
  };
}

// A line that must give code: an assignment, a call or a return, outside
// asm lines and comments.
const statement = /^\s*(?!asm\b|\/\/)(@*[A-Za-z_][\w.\[\]@]*\s*=[^=]|[a-z_]\w*\(.*\);|return\b|inc\b|dec\b)/;

for (const source of sources) {
  test(`debug information of ${path.relative(tree, source)}`, () => {
    const { source: text, image, info, assembly, plainAssembly } = buildWithDebugInfo(source);
    assert.ok(validate(info), JSON.stringify(validate.errors));
    assert.ok(assembly.equals(plainAssembly), 'the .ASM is the same with -g');

    // Every byte of the image belongs to exactly one line, in order.
    let next = 0x100;
    for (const line of info.lines) {
      assert.equal(line.address, next, 'lines follow one another without gaps');
      next += line.length;
    }
    assert.equal(next, 0x100 + image.length);

    // Read once, in order: the source line never goes back.
    let last = 0;
    for (const line of info.lines) {
      assert.ok(line.source >= last, `source line ${line.source} after ${last}`);
      last = line.source;
    }

    const withCode = new Set(info.lines.filter((l) => l.length > 0).map((l) => l.source));
    text.forEach((line, i) => {
      if (statement.test(line)) assert.ok(withCode.has(i + 1), `line ${i + 1} "${line.trim()}" has code`);
    });

    for (const f of info.functions) {
      assert.ok(f.address < f.body && f.body <= f.end, `${f.name || 'main'}: entry, body and end in order`);
      assert.equal(image[f.address - 0x100], 0x55, `${f.name || 'main'} begins with push BP`);
    }
    assert.equal(info.functions.filter((f) => f.main).length, 1);
  });
}

// Breaks at `line` of a program of programs/ and reads `expected` (name ->
// value) from the top frame's parameters and locals, or evaluates it.
const FRAME_CASES = [
  { program: 'frames.vld', line: 21,
    expected: { a: '5', b: '1000', small: '5', big: '1001', 'row[0]': '11', 'row[2]': '33', inner: '6', deep: '700', 'p.high': '9' } },
  { program: 'frames.vld', line: 26, expected: { later: '42', big: '1001' }, hidden: ['inner', 'deep'] },
  { program: 'frames.vld', line: 28, expected: { big: '1001', 'there.high': '9' } },
  { program: 'values.vld', line: 35, expected: { x: '4', doubled: '8' } },
];

for (const c of FRAME_CASES) {
  test(`locals of ${c.program} at line ${c.line}`, async (t) => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrin-frames-'));
    const file = path.join(dir, c.program);
    fs.copyFileSync(path.join(here, 'programs', c.program), file);
    const client = new DebugClient('env', path.join(build, 'tools', 'veldrin-debug'), 'veldrin', { env: { ...process.env, VELDRIN_BUILD: build } });
    client.defaultTimeout = 20000;
    await client.start();
    t.after(() => client.stop());
    await client.hitBreakpoint({ program: file }, { path: file, line: c.line });
    const frame = (await client.stackTraceRequest({ threadId: 1 })).body.stackFrames[0];
    for (const [expression, value] of Object.entries(c.expected)) {
      const result = await client.evaluateRequest({ expression, frameId: frame.id });
      assert.equal(result.body.result, value, expression);
    }
    const scopes = (await client.scopesRequest({ frameId: frame.id })).body.scopes;
    const locals = scopes.find((s) => s.name === 'Locals');
    const names = (await client.variablesRequest({ variablesReference: locals.variablesReference })).body.variables.map((v) => v.name);
    for (const name of c.hidden ?? []) assert.ok(!names.includes(name), `${name} is out of scope`);
  });
}
