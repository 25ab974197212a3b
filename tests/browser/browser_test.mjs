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
// usage: node browser_test.mjs SITE_DIR EXAMPLES_DIR MESSAGE_TABLE_PROGRAM VELDRIN_RUN SCREENSHOT_DIR
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { Playground, runChecks } from './page_driver.mjs';

const [site, examplesDir, messageTable, veldrinRun, screenshotDir] = process.argv.slice(2);

// A picture of the page as the check leaves it, as NAME.png in SCREENSHOT_DIR.
async function screenshot(page, name) {
  fs.mkdirSync(screenshotDir, { recursive: true });
  await page.page.screenshot({ path: path.join(screenshotDir, `${name}.png`) });
}

const focusedId = (page) => page.page.evaluate(() => {
  const focused = document.activeElement;
  return focused?.closest('[id]')?.id ?? null;
});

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
    const packed = Buffer.from(url.hash.slice(1).split('.')[0], 'base64url');
    if (packed.length > 0 && zlib.inflateRawSync(packed).toString('utf8') === source) return url.href;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`the fragment never held the source: ${page.page.url()}`);
}

// Prints its command tail in brackets, then copies its standard input.
const ECHO_INPUT = 'char in_char;\nvoid put_char(char c)\n  asm mov     DL,SS:[BP+4]\n  asm mov     AH,2\n  asm int     21H\nend\n' +
  'byte tail_length()\n  asm mov     AL,CS:[80H]\nend\n' +
  'char tail_char(byte i)\n  asm mov     BL,SS:[BP+4]\n  asm mov     BH,0\n  asm mov     AL,CS:[BX+81H]\nend\n' +
  'word read_char()\n  asm mov     AH,3FH\n  asm mov     BX,0\n  asm mov     CX,1\n  asm mov     DX,0\n  asm int     21H\nend\n' +
  "begin\n  byte i = 0;\n  put_char('[');\n  while i < tail_length() do\n    put_char(tail_char(i));\n    inc i;\n  end\n" +
  "  put_char(']'); put_char(#10);\n  while read_char() = 1 do\n    put_char(in_char);\n  end\nend\n";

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
    assert.deepEqual([limited.state, limited.status, limited.instructions],
      ['Stopped at the instruction limit', '124', '100,000']);
    assert.match(limited.message, /^instruction limit of 100000 reached at [0-9A-F:]+: raise the Instruction limit above/);
    assert.doesNotMatch(limited.message, /--limit/);
    await screenshot(page, 'limit');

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
    assert.equal(stopped.state, 'Stopped by you');
    assert.equal(await focusedId(page), 'run', 'focus goes from the disabled Stop to Run');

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

  ['the words for a fault, a good compile without a location, and old results cleared by a change', async (playground) => {
    const page = await playground.open();
    assert.doesNotMatch((await page.diagnostics()).console, /\(\d+\)/, 'no line named after a good compile');
    await page.replaceSource('begin\n  asm mov     AX,1\n  asm mov     BL,0\n  asm div     BL\nend\n');
    const fault = await page.run();
    assert.equal(fault.state, 'Program fault');
    assert.match(fault.message, /divide/i);
    await screenshot(page, 'fault');
    await page.typeAtEndOfLine(3, ' ');
    await page.waitCompiled();
    assert.deepEqual(await page.runResult(), { state: 'Changed since the last run', status: '–', instructions: '–', time: '–',
      output: '', message: '' });
  }],

  ['the menu shows the example loaded, and edits it replaced are offered back', async (playground) => {
    const page = await playground.open();
    assert.equal(await page.page.inputValue('#examples'), 'hello.vld');
    await page.chooseExample('structures.vld');
    assert.equal(await page.page.inputValue('#examples'), 'structures.vld');
    // The arrow keys step from the example shown, not from the menu's top.
    const names = await page.page.evaluate(() => [...document.querySelectorAll('#examples option')].map((o) => o.value));
    await page.page.focus('#examples');
    await page.page.keyboard.press('ArrowUp');
    await page.waitCompiled();
    const before = names[names.indexOf('structures.vld') - 1];
    assert.equal(await page.page.inputValue('#examples'), before);
    assert.equal(await page.source(), fs.readFileSync(path.join(examplesDir, before), 'utf8'));
    assert.ok(await page.page.isHidden('#restore'), 'an example replaced by an example is no edit');

    const mine = 'begin\n  word mine = 1;\nend\n';
    await page.replaceSource(mine);
    await page.chooseExample('structures.vld');
    assert.ok(await page.page.isVisible('#restore'));
    await screenshot(page, 'restore-offered');
    await page.page.click('#restore');
    await page.waitCompiled();
    assert.equal(await page.source(), mine);

    // The last source typed is offered back on the next visit without a link.
    await page.page.waitForFunction((text) => localStorage.getItem('veldrin-playground-last-source') === text, mine);
    const url = new URL(page.page.url());
    await page.page.goto(url.origin + url.pathname);
    await page.waitCompiled();
    assert.equal(await page.page.inputValue('#examples'), 'hello.vld');
    await page.page.click('#restore');
    await page.waitCompiled();
    assert.equal(await page.source(), mine);
  }],

  ['Tab indents in the editor, Escape then Tab leaves it, the panes take focus in order', async (playground) => {
    const page = await playground.open();
    assert.ok(await page.page.isVisible('#editor-hint'));
    assert.match(await page.page.textContent('#editor-hint'), /Escape, then Tab/);
    await page.typeAtEndOfLine(1, '');
    await page.page.keyboard.press('Home');
    const before = await page.source();
    await page.page.keyboard.press('Tab');
    assert.equal(await focusedId(page), 'source');
    assert.equal(await page.source(), '  ' + before);
    await page.page.keyboard.press('Escape');
    await page.page.keyboard.press('Tab');
    const order = [await focusedId(page)];
    for (let i = 0; i < 5; ++i) {
      await page.page.keyboard.press('Tab');
      order.push(await focusedId(page));
    }
    assert.deepEqual(order, ['asm', 'console', 'tail', 'stdin', 'input-doc', 'output']);
    // A focused pane scrolls from the keyboard.
    await page.replaceSource(`begin\n${Array.from({ length: 40 }, (_, i) => `  word w${i} = ${i};\n`).join('')}end\n`);
    await page.page.focus('#asm .cm-content');
    await page.page.keyboard.press('PageDown');
    // The browser scrolls smoothly: the pane gets there in a while.
    await page.page.waitForFunction(() => document.querySelector('#asm .cm-scroller').scrollTop > 0, null, { timeout: 5000 });
    await screenshot(page, 'keyboard');
  }],

  ['on a 360 x 640 screen the toolbar is short, Run and Stop share a row, the output is in view after Run', async (playground) => {
    const page = await playground.open(undefined, { width: 360, height: 640 });
    const box = (selector) => page.page.locator(selector).boundingBox();
    const [toolbar, run, stop] = [await box('.toolbar'), await box('#run'), await box('#stop')];
    assert.ok(toolbar.height <= 100, `toolbar ${toolbar.height} px`);
    assert.equal(run.y, stop.y, 'Stop on the row of Run');
    const ran = await page.run();
    assert.equal(ran.output, expectedOutput('hello.out'));
    const output = await page.page.evaluate(() => {
      const r = document.getElementById('output').getBoundingClientRect();
      return { top: r.top, bottom: r.bottom };
    });
    assert.ok(output.top >= 0 && output.top < 640, `output at ${output.top}`);
    await screenshot(page, 'narrow-after-run');
  }],

  ['standard input and the command tail reach the program and are kept through a shared link', async (playground) => {
    const page = await playground.open();
    await page.replaceSource(ECHO_INPUT);
    await page.page.fill('#tail', 'alpha  beta');
    await page.page.fill('#stdin', 'line one\nстрока\n');
    const expected = '[ alpha beta]\nline one\n' + new TextDecoder('ibm866').decode(Buffer.from('строка\n'));
    assert.equal((await page.run()).output, expected);
    await screenshot(page, 'input');
    const link = await waitForLinkTo(page, ECHO_INPUT);
    await page.page.waitForFunction(() => location.hash.split('.').length === 3);
    const opened = await playground.open(page.page.url());
    assert.deepEqual([await opened.page.inputValue('#tail'), await opened.page.inputValue('#stdin')],
      ['alpha  beta', 'line one\nстрока\n']);
    assert.equal((await opened.run()).output, expected);
    assert.ok(link.startsWith(playground.url));

    // The page links to how a program reads input, a page of the site.
    const [doc] = await Promise.all([opened.page.context().waitForEvent('page'), opened.page.click('#input-doc')]);
    await doc.waitForLoadState();
    assert.match(await doc.textContent('h1'), /^Input: standard input, the command tail and files/);
  }],

  ['a source line and its .ASM lines share a band and light up together, both ways; a click on .ASM moves the cursor', async (playground) => {
    const page = await playground.open();
    const source = (await page.source()).split('\n');
    const line = source.findIndex((text) => text.includes('asm mov     DL,SS:[BP+4]')) + 1;
    const lines = (selector) => page.page.evaluate((s) => [...document.querySelectorAll(s)].map((element) => {
      const view = element.closest('#asm') ? window.playground.asmView : window.playground.sourceView;
      return { line: view.state.doc.lineAt(view.posAtDOM(element)).number, text: element.textContent, className: element.className };
    }), selector);
    const band = (className) => /cm-band\d/.exec(className)?.[0];
    const hover = async (selector, number) => {
      const target = page.page.locator(`${selector} .cm-line`).nth(number - 1);
      await target.hover();
    };

    await hover('#source', line);
    // The lines written while the line was read: the function's entry,
    // then the asm line's own instruction, and not the next line's.
    const linkedAsm = await lines('#asm .cm-line.cm-linked');
    const linkedTexts = linkedAsm.map((l) => l.text.trim());
    assert.ok(linkedTexts.includes('mov     DL,SS:[BP+4]'), linkedTexts.join(' | '));
    assert.ok(!linkedTexts.includes('mov     AH,2'), linkedTexts.join(' | '));
    assert.ok(linkedAsm.every((l) => band(l.className) === band(linkedAsm[0].className)));
    const [sourceLine] = await lines('#source .cm-line.cm-linked');
    assert.equal(sourceLine.line, line);
    assert.ok(band(sourceLine.className), 'the source line has a band');
    assert.equal(band(linkedAsm[0].className), band(sourceLine.className), 'one band on both sides');
    await screenshot(page, 'bands-source-hovered');

    // From the other side: the .ASM line of the next source line.
    const next = (await lines('#asm .cm-line')).find((l) => l.text.trim() === 'mov     AH,2');
    await hover('#asm', next.line);
    assert.deepEqual((await lines('#source .cm-line.cm-linked')).map((l) => l.line), [line + 1]);
    assert.ok((await lines('#asm .cm-line.cm-linked')).some((l) => l.line === next.line));
    await screenshot(page, 'bands-asm-hovered');
    await page.page.locator('#asm .cm-line').nth(next.line - 1).click();
    assert.equal(await page.page.evaluate(() => {
      const view = window.playground.sourceView;
      return view.state.doc.lineAt(view.state.selection.main.head).number;
    }), line + 1);

    // The cursor links too, and the bands follow a change of the text.
    await page.typeAtEndOfLine(line, '\n  asm mov     DH,0');
    await page.waitCompiled();
    const typed = await lines('#asm .cm-line.cm-linked');
    assert.deepEqual(typed.map((l) => l.text.trim()), ['mov     DH,0']);
    assert.deepEqual((await lines('#source .cm-line.cm-linked')).map((l) => l.line), [line + 1]);
  }],

  ['offline after a reload and in a new tab, by the service worker', async (playground) => {
    const page = await playground.open();
    await page.page.evaluate(() => navigator.serviceWorker.ready);
    const context = page.page.context();
    await context.setOffline(true);
    try {
      await page.page.reload();
      await page.waitCompiled();
      const ran = await page.run();
      assert.deepEqual([ran.state, ran.output], ['Exited', expectedOutput('hello.out')]);
      await screenshot(page, 'offline-reloaded');
      const tab = new Playground(await context.newPage());
      await tab.page.goto(playground.url);
      await tab.waitCompiled();
      assert.equal((await tab.run()).output, expectedOutput('hello.out'));
    } finally {
      await context.setOffline(false);
    }
  }],

  ['output written before a Stop is shown, with the count', async (playground) => {
    const page = await playground.open();
    await page.replaceSource(FLOOD.replace("begin\n", "begin\n  put_char('>'); put_char(#10);\n  word n = 0;\n")
      .replace("put_char('x');", 'inc n;'));
    await page.setLimit(0);
    await page.startRun();
    // The count and the output come while the program runs.
    await page.page.waitForFunction(() => document.getElementById('output').textContent === '>\n'
      && Number(document.getElementById('instructions').textContent.replace(/,/g, '')) > 0, null, { timeout: 30000 });
    const stopped = await page.stop();
    assert.equal(stopped.state, 'Stopped by you');
    assert.equal(stopped.output, '>\n');
    const count = Number(stopped.instructions.replace(/,/g, ''));
    assert.ok(count >= 20000000, `instructions: ${stopped.instructions}`);
    assert.match(stopped.message, new RegExp(`after about ${stopped.instructions} instructions`));
    await screenshot(page, 'stopped-with-output');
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

runChecks(site, checks);
