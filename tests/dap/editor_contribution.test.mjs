// editors/vscode as the editor reads it: the debugger of type veldrin, its
// launch configuration and snippet naming the attributes the adapter takes,
// breakpoints allowed in Veldrin files, and the launcher it names starting
// the adapter (here through $VELDRIN_DEBUG) for a whole short session.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { DebugClient } from '@vscode/debugadapter-testsupport';

const here = path.dirname(fileURLToPath(import.meta.url));
const extension = path.resolve(here, '../../editors/vscode');
const manifest = JSON.parse(fs.readFileSync(path.join(extension, 'package.json'), 'utf8'));
const build = process.env.VELDRIN_BUILD;

test('the extension contributes the debugger for .vld files', () => {
  const { debuggers, breakpoints, languages } = manifest.contributes;
  assert.deepEqual(breakpoints, [{ language: 'veldrin' }]);
  assert.ok(languages.some((l) => l.id === 'veldrin' && l.extensions.includes('.vld')));
  assert.equal(debuggers.length, 1);
  const [debug] = debuggers;
  assert.equal(debug.type, 'veldrin');
  assert.deepEqual(debug.languages, ['veldrin']);
  const launch = debug.configurationAttributes.launch;
  assert.deepEqual(launch.required, ['program']);
  assert.deepEqual(Object.keys(launch.properties).sort(), ['args', 'cwd', 'program', 'stdin', 'stopOnEntry']);
  for (const configuration of [...debug.initialConfigurations, ...debug.configurationSnippets.map((s) => s.body)]) {
    assert.equal(configuration.type, 'veldrin');
    assert.equal(configuration.request, 'launch');
    assert.ok(configuration.program, 'names the program');
  }
  fs.accessSync(path.join(extension, debug.program), fs.constants.X_OK);
});

test('the launcher starts the adapter, which runs a program to its end', async (t) => {
  const launcher = path.join(extension, manifest.contributes.debuggers[0].program);
  const client = new DebugClient('env', launcher, 'veldrin', {
    env: { ...process.env, VELDRIN_BUILD: build, VELDRIN_DEBUG: path.join(build, 'tools', 'veldrin-debug') },
  });
  client.defaultTimeout = 20000;
  await client.start();
  t.after(() => client.stop());
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrin-vscode-'));
  const program = path.join(dir, 'hello.vld');
  fs.copyFileSync(path.resolve(here, '../../examples/hello.vld'), program);
  let output = '';
  client.on('output', (event) => { output += event.body.output; });
  const exited = client.waitForEvent('exited');
  await Promise.all([client.configurationSequence(), client.launch({ program, cwd: dir })]);
  assert.equal((await exited).body.exitCode, 0);
  assert.equal(output, fs.readFileSync(path.resolve(here, '../../examples/hello.out'), 'utf8'));
});
