// The playground in a real browser: headless Debian chromium, driven through
// playwright-core, on the built site served from 127.0.0.1. It compiles and
// runs examples and checks their exact output, types an error and checks the
// message, its meaning and the marked line (and a refused asm line's), stops
// a runaway loop at the instruction limit (and by Stop, offline) while the
// page keeps compiling, cuts a flood of output, and opens a shared link in a
// new page; a non-ASCII source prints the bytes its UTF-8 file prints through
// veldrin-run, and a character UTF-8 cannot carry is named. Exit status 77 (skipped) where the browser, the npm packages or
// the built site are missing.
//
// usage: node browser_test.mjs SITE_DIR EXAMPLES_DIR MESSAGE_TABLE_PROGRAM VELDRIN_RUN
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { openPlayground, whyNotRunnable } from './page_driver.mjs';

const [site, examplesDir, messageTable, veldrinRun] = process.argv.slice(2);

// The compiler's message table by name: { text, english }, as the compiler
// prints them (without the line end).
function messages() {
  const rows = {};
  for (const line of execFileSync(messageTable, { encoding: 'utf8' }).split('\n').filter(Boolean)) {
    const [name, text, english] = line.split('\t');
    rows[name] = { text: text.replace(/\\n$/, ''), english };
  }
  return rows;
}

const expectedOutput = (name) => fs.readFileSync(path.join(examplesDir, name), 'utf8');

// The page's URL once its fragment holds source: base64url of the raw
// deflate of the UTF-8, as the page writes it while one types.
async function waitForLinkTo(page, source) {
  for (let tries = 0; tries < 100; ++tries) {
    const url = new URL(page.page.url());
    const packed = Buffer.from(url.hash.slice(1), 'base64url');
    if (packed.length > 0 && zlib.inflateRawSync(packed).toString('utf8') === source) return url.href;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`the fragment never held the source: ${page.page.url()}`);
}

const RUNAWAY = 'begin\n  word n = 0;\n  while TRUE do\n    inc n;\n  end\nend\n';
// Writes "x" for ever, through DOS function 2.
const FLOOD = 'void put_char(char c)\n  asm mov     DL,SS:[BP+4]\n  asm mov     AH,2\n  asm int     21H\nend\n' +
  "begin\n  while TRUE do\n    put_char('x');\n  end\nend\n";

// Writes 65,535-byte blocks into one file until a write fails, then exits.
const FILL_DISK = 'begin\n  asm mov     word ptr DS:[0],70\n  asm mov     AH,3CH\n  asm mov     CX,0\n' +
  '  asm mov     DX,0\n  asm int     21H\n  asm mov     BX,AX\n  asm fill: mov     AH,40H\n' +
  '  asm mov     CX,65535\n  asm mov     DX,0\n  asm int     21H\n  asm jnc     fill\nend\n';

const checks = [
  ['hello and structures compile and run with their exact output', async (playground) => {
    const hello = await playground.open();
    const helloSource = fs.readFileSync(path.join(examplesDir, 'hello.vld'), 'utf8');
    assert.equal(await hello.source(), helloSource);
    assert.match(await hello.asm(), /int\s+21H/);
    const ran = await hello.run({ byKey: true });
    assert.equal(await hello.source(), helloSource, 'Ctrl+Enter runs and leaves the text alone');
    assert.deepEqual([ran.state, ran.status, ran.output], ['Exited', '0', expectedOutput('hello.out')]);
    assert.ok(Number(ran.instructions.replace(/,/g, '')) > 0, `instructions: ${ran.instructions}`);

    await hello.chooseExample('structures.vld');
    assert.equal(await hello.source(), fs.readFileSync(path.join(examplesDir, 'structures.vld'), 'utf8'));
    const structures = await hello.run();
    assert.deepEqual([structures.state, structures.status, structures.output],
      ['Exited', '0', expectedOutput('structures.out')]);
  }],

  ['a typed error shows the message, its meaning and the marked line; so does a refused asm line', async (playground) => {
    const page = await playground.open();
    await page.replaceSource('begin\n  word a = 1;\nend\n');
    // "a = 1;" becomes "a = 1;\n  = 2;": an identifier is missing on line 3.
    await page.typeAtEndOfLine(2, '\n= 2;');
    await page.waitCompiled();
    const missing = messages().NO_IDENTIFIER;
    const shown = await page.diagnostics();
    const source = (await page.source()).split('\n');
    assert.ok(shown.console.includes(missing.text), `console: ${shown.console}`);
    assert.equal(shown.meaning, missing.english);
    assert.deepEqual(shown.markedLines, [3]);
    assert.deepEqual(shown.markedText, [source[2]]);
    assert.ok(shown.markerLevel, 'the gutter marker stands beside the marked line');

    await page.replaceSource('begin\nend\n');
    const cleared = await page.diagnostics();
    assert.deepEqual([cleared.meaning, cleared.markedLines], ['', []]);

    // An asm line the assembler refuses: Run names it and marks its line.
    await page.replaceSource('begin\n  // asm mov     DS:[0],1\n  asm mov     DS:[0],1\nend\n');
    const refused = await page.run();
    assert.equal(refused.state, 'Not assembled');
    assert.match(refused.message, /^vasm: PROG\.ASM:\d+: cannot assemble "        mov     DS:\[0\],1": operand size unknown/);
    assert.ok(refused.message.endsWith('\nPROG.VLD:3:   asm mov     DS:[0],1'), `message: ${refused.message}`);
    assert.deepEqual((await page.diagnostics()).markedLines, [3]);
    // The mark belongs to the text: a change clears it, and a compilation of
    // the refused text again (the change taken back) brings it back.
    await page.typeAtEndOfLine(4, ' ');
    await page.waitCompiled();
    assert.deepEqual((await page.diagnostics()).markedLines, []);
    await page.page.keyboard.press('Backspace');
    await page.waitCompiled();
    assert.deepEqual((await page.diagnostics()).markedLines, [3]);
  }],

  ['a runaway loop stops at the limit, Stop ends it while the page compiles, a flood of output is cut, a full disk is named', async (playground) => {
    const page = await playground.open();
    await page.replaceSource(RUNAWAY);
    await page.setLimit(100000);
    const limited = await page.run();
    assert.deepEqual([limited.status, limited.instructions], ['124', '100,000']);

    await page.setLimit(0);
    await page.startRun();
    const before = await page.asm();
    await page.typeAtEndOfLine(4, '\ninc n;');
    await page.waitCompiled();
    assert.notEqual(await page.asm(), before, 'the .ASM follows the source while the program runs');
    assert.equal((await page.runResult()).state, 'Running…');
    // Once loaded, the page needs no network, not even for a fresh worker.
    await page.page.context().setOffline(true);
    const stopped = await page.stop();
    assert.equal(stopped.state, 'Stopped');

    // A fresh run worker takes the next run.
    await page.setLimit(50000);
    assert.equal((await page.run()).status, '124');
    await page.page.context().setOffline(false);

    // Output beyond what a page can lay out is cut, and says so.
    await page.replaceSource(FLOOD);
    await page.setLimit(25000000);
    const flooded = await page.run();
    assert.equal(flooded.status, '124');
    assert.equal(flooded.output, 'x'.repeat(1 << 20));
    assert.match(flooded.message, /The output is cut: the first 1,048,576 of 1,38\d,\d{3} characters are shown\./);

    // A program filling its disk meets the quota, and the page says so.
    await page.replaceSource(FILL_DISK);
    await page.setLimit(0);
    const filled = await page.run();
    assert.deepEqual([filled.state, filled.status], ['Exited', '0']);
    assert.match(filled.message, /^Disk full: the program wrote the 16 MB a run may write/);
  }],

  ['a non-ASCII source gives the bytes of its UTF-8 file on the command line; a lone surrogate is named', async (playground) => {
    const page = await playground.open();
    const source = fs.readFileSync(path.join(examplesDir, 'hello.vld'), 'utf8').replace('Hello, world!', 'Привет, é 日!');
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'browser-test-'));
    fs.writeFileSync(path.join(work, 'PROG.VLD'), source);
    const native = execFileSync(veldrinRun, ['PROG.VLD'], { cwd: work });
    fs.rmSync(work, { recursive: true });
    await page.replaceSource(source);
    const ran = await page.run();
    assert.equal(ran.state, 'Exited');
    assert.equal(ran.output, new TextDecoder('ibm866').decode(native));
    assert.equal(native.length, Buffer.byteLength('Привет, é 日!\n'));

    await page.page.evaluate(() => {
      const view = window.playground.sourceView;
      view.dispatch({ changes: { from: view.state.doc.line(2).to, insert: ' // \uD800' } });
    });
    await page.waitCompiled();
    const shown = await page.diagnostics();
    assert.match(shown.console, /^PROG\.VLD\(2\): the character in column \d+ cannot be written as UTF-8/);
    assert.deepEqual(shown.markedLines, [2]);
  }],

  ['a shared link opened in a new page restores the source', async (playground) => {
    const page = await playground.open();
    const source = '// Шарик: shared by a link\nbegin\n  word x = 1;\nend\n';
    await page.replaceSource(source);
    const link = await waitForLinkTo(page, source);
    const opened = await playground.open(link);
    assert.equal(await opened.source(), source);
    assert.equal((await opened.diagnostics()).meaning, '');
  }],
];

async function main() {
  const missing = whyNotRunnable(site);
  if (missing) {
    console.log(`skipped: ${missing}`);
    process.exit(77);
  }
  const playground = await openPlayground(site);
  let failed = 0;
  for (const [name, check] of checks) {
    try {
      await check(playground);
      console.log(`ok    ${name}`);
    } catch (error) {
      ++failed;
      console.log(`FAIL  ${name}\n      ${String(error.stack ?? error).split('\n').slice(0, 6).join('\n      ')}`);
    }
  }
  await playground.close();
  console.log(`${checks.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
