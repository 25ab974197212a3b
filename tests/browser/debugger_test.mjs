// The page's debugger in headless Debian chromium, on the built site: a
// breakpoint set in the gutter of a recursive function is hit at each depth
// with the parameter read from its panel; step over, into and out with the
// current line marked in both panes and the changed values marked; a
// structure and an array opened; a divide error stopping at its line with
// its message; Pause of an endless loop with the output written before it;
// breakpoints on .ASM lines; breakpoints following the text as it is edited
// and sent to the session going; the panels and the output on a 360 x 640
// screen. A screenshot of each state is left in SCREENSHOT_DIR. Exit status
// 77 (skipped) where the browser, the npm packages or the built site are
// missing.
//
// usage: node debugger_test.mjs SITE_DIR SCREENSHOT_DIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { runChecks } from './page_driver.mjs';

const [site, screenshotDir] = process.argv.slice(2);

async function screenshot(page, name) {
  fs.mkdirSync(screenshotDir, { recursive: true });
  await page.page.screenshot({ path: path.join(screenshotDir, `debug-${name}.png`) });
}

// Line numbers are those of the text as written here, one statement a line.
const FACTORIAL = [
  'word factorial(byte n)', //             1
  '  if n < 2 then', //                     2
  '    return 1;', //                       3
  '  end', //                               4
  '  return n * factorial(n - 1);', //      5
  'end', //                                 6
  'begin', //                               7
  '  word r = factorial(4);', //            8
  'end', //                                 9
].join('\n') + '\n';

const STEPS = [
  'word twice(word x)', //                  1
  '  word y = x + x;', //                   2
  '  return y;', //                         3
  'end', //                                 4
  'begin', //                               5
  '  word a = 1;', //                       6
  '  word b = twice(a);', //                7
  '  a = b + 1;', //                        8
  'end', //                                 9
].join('\n') + '\n';

const STRUCTURES = [
  'struct point', //                        1
  '  word x, y;', //                        2
  'end', //                                 3
  'point corner;', //                       4
  'word squares[3];', //                    5
  'begin', //                               6
  '  corner.x = 7;', //                     7
  '  corner.y = 9;', //                     8
  '  squares[1] = 4;', //                   9
  '  squares[2] = 16;', //                 10
  'end', //                                11
].join('\n') + '\n';

const DIVIDE = [
  'word ratio(word a, b)', //               1
  '  return a / b;', //                     2
  'end', //                                 3
  'begin', //                               4
  '  word zero = 0;', //                    5
  '  word q = ratio(10, zero);', //         6
  'end', //                                 7
].join('\n') + '\n';

const ENDLESS = [
  'void put_char(char c)', //               1
  '  asm mov     DL,SS:[BP+4]', //          2
  '  asm mov     AH,2', //                  3
  '  asm int     21H', //                   4
  'end', //                                 5
  'begin', //                               6
  '  word n = 0;', //                       7
  "  put_char('>');", //                    8
  '  while TRUE do', //                     9
  '    inc n;', //                         10
  '  end', //                              11
  'end', //                                12
].join('\n') + '\n';

// What the debugger shows: the session's state, the current lines of both
// views, the frames, each scope's variables (name, type, value, changed)
// and the fault's message.
function debugView(page) {
  return page.page.evaluate(() => {
    const { sourceView, asmView, debugger: session } = window.playground;
    const marked = (selector, view) => [...document.querySelectorAll(`${selector} .cm-line.cm-currentLine`)]
      .map((line) => view.state.doc.lineAt(view.posAtDOM(line)).number);
    const variables = (root) => [...root.querySelectorAll(':scope > .variable')].map((item) => ({
      name: item.querySelector('.variable-name').textContent,
      type: item.querySelector('.variable-type')?.textContent.replace(/^: /, '') ?? '',
      value: item.querySelector('.variable-value').textContent,
      changed: item.classList.contains('changed') && item.querySelector('.changed-mark') !== null,
    }));
    const scopes = {};
    for (const section of document.querySelectorAll('#scopes .scope')) scopes[section.dataset.scope] = variables(section.querySelector('.variables'));
    return {
      state: session.state,
      stops: session.stops,
      sourceLine: marked('#source', sourceView),
      asmLine: marked('#asm', asmView),
      frames: [...document.querySelectorAll('#call-stack .frame')].map((f) => f.querySelector('.frame-name').textContent),
      scopes,
      fault: document.getElementById('debug-fault').textContent,
      status: document.getElementById('debug-state').textContent,
    };
  });
}

// A click in the debugger's gutter beside a line of the source or the .ASM.
async function clickGutter(page, pane, line) {
  await page.page.evaluate(([which, number]) => {
    const view = which === 'asm' ? window.playground.asmView : window.playground.sourceView;
    view.dom.scrollIntoView({ block: 'nearest' });
    view.scrollDOM.scrollTop = view.lineBlockAt(view.state.doc.line(number).from).top - 40;
  }, [pane, line]);
  // Until the line is drawn where it was scrolled to.
  await page.page.waitForFunction(([which, number]) => {
    const view = which === 'asm' ? window.playground.asmView : window.playground.sourceView;
    return view.coordsAtPos(view.state.doc.line(number).from) !== null;
  }, [pane, line]);
  const point = await page.page.evaluate(([which, number]) => {
    const view = which === 'asm' ? window.playground.asmView : window.playground.sourceView;
    const coords = view.coordsAtPos(view.state.doc.line(number).from);
    const gutter = document.querySelector(`#${which} .cm-debugGutter`).getBoundingClientRect();
    return { x: gutter.left + gutter.width / 2, y: (coords.top + coords.bottom) / 2 };
  }, [pane, line]);
  await page.page.mouse.click(point.x, point.y);
}

// The .ASM lines of a source line, as the line bands link them when the
// source cursor is on it.
async function asmLinesOf(page, line) {
  await page.typeAtEndOfLine(line, '');
  await page.page.waitForSelector('#asm .cm-line.cm-linked');
  return page.page.evaluate(() => [...document.querySelectorAll('#asm .cm-line.cm-linked')]
    .map((element) => window.playground.asmView.state.doc.lineAt(window.playground.asmView.posAtDOM(element)).number));
}

const breakpoints = (page, pane) => page.page.evaluate((which) => {
  const view = which === 'asm' ? window.playground.asmView : window.playground.sourceView;
  // By height: a gutter is outside the text's DOM. The gutter's spacer is
  // a hidden marker of its own; the current line's marker may stand on one.
  return [...document.querySelectorAll(`#${which} .cm-gutterElement:not([style*="hidden"]) > .debug-marker:is(.breakpoint, .at-breakpoint)`)]
    .map((marker) => {
      const box = marker.parentElement.getBoundingClientRect();
      return view.state.doc.lineAt(view.lineBlockAtHeight((box.top + box.bottom) / 2 - view.documentTop).from).number;
    }).sort((a, b) => a - b);
}, pane);

async function waitStops(page, count) {
  await page.page.waitForFunction((n) => window.playground.debugger.stops >= n && window.playground.debugger.state === 'stopped',
    count, { timeout: 30000 });
  return debugView(page);
}

// The next stop after pressing a control's button.
async function press(page, id) {
  const before = await page.page.evaluate(() => window.playground.debugger.stops);
  await page.page.click(`#${id}`);
  return waitStops(page, before + 1);
}

async function startDebugging(page) {
  page.runsEnded = await page.page.evaluate(() => window.playground.runsEnded);
  await page.page.click('#debug');
  return waitStops(page, 1);
}

const value = (view, scope, name) => view.scopes[scope]?.find((v) => v.name === name);
const focusedId = (page) => page.page.evaluate(() => document.activeElement?.id ?? null);

const checks = [
  ['a breakpoint in a recursive function stops at each depth, its parameter read from the panel', async (playground) => {
    const page = await playground.open();
    await page.replaceSource(FACTORIAL);
    await clickGutter(page, 'source', 2);
    assert.deepEqual(await breakpoints(page, 'source'), [2]);
    let view = await startDebugging(page);
    const depths = [];
    for (let depth = 1; depth <= 4; ++depth) {
      assert.deepEqual(view.sourceLine, [2], `stopped at line 2 at depth ${depth}`);
      assert.equal(view.asmLine.length, 1, 'the current .ASM line is marked');
      depths.push([view.frames.length, value(view, 'parameters', 'n')?.value]);
      if (depth === 3) {
        await screenshot(page, 'recursion-depth-3');
        // A click on the caller's frame shows its line and its parameter.
        await page.page.locator('#call-stack .frame').nth(1).click();
        await page.page.waitForFunction(() => document.querySelector('#scopes .variable-value')?.textContent === '3');
        assert.deepEqual((await debugView(page)).sourceLine, [5]);
      }
      if (depth < 4) view = await press(page, 'continue');
    }
    assert.deepEqual(depths, [[2, '4'], [3, '3'], [4, '2'], [5, '1']]);
    assert.equal(value(view, 'parameters', 'n').type, 'byte');
    assert.deepEqual(view.frames.slice(0, 2), ['factorial', 'factorial']);
    // Continuing past the last stop runs the program to its end.
    await page.page.click('#continue');
    const ended = await page.waitRunEnded();
    assert.deepEqual([ended.state, ended.status], ['Exited', '0']);
    assert.equal((await debugView(page)).state, 'idle');
    assert.deepEqual((await debugView(page)).sourceLine, [], 'no current line once the program ended');
  }],

  ['step over, into and out move the marks, changed values are marked, focus stays on the control', async (playground) => {
    const page = await playground.open();
    await page.replaceSource(STEPS);
    await clickGutter(page, 'source', 6);
    let view = await startDebugging(page);
    assert.deepEqual(view.sourceLine, [6]);
    view = await press(page, 'step-over');
    assert.deepEqual(view.sourceLine, [7]);
    assert.equal(await focusedId(page), 'step-over', 'focus stays on Step over');
    assert.deepEqual(value(view, 'locals', 'a'), { name: 'a', type: 'word', value: '1', changed: true });
    view = await press(page, 'step-into');
    assert.deepEqual([view.sourceLine, view.frames], [[2], ['twice', 'main program']]);
    assert.equal(value(view, 'parameters', 'x').value, '1');
    await screenshot(page, 'stepped-into');
    // Step over by its key, from wherever the focus is.
    const before = view.stops;
    await page.page.keyboard.press('F10');
    view = await waitStops(page, before + 1);
    assert.deepEqual(view.sourceLine, [3]);
    assert.deepEqual(value(view, 'locals', 'y'), { name: 'y', type: 'word', value: '2', changed: true });
    view = await press(page, 'step-out');
    assert.equal(view.frames.length, 1, 'back in the main program');
    assert.ok(view.sourceLine[0] === 7 || view.sourceLine[0] === 8, `after the call: line ${view.sourceLine}`);
    await page.page.click('#stop');
    const stopped = await page.waitRunEnded();
    assert.equal(stopped.state, 'Stopped by you');
    assert.equal(await focusedId(page), 'debug', 'focus goes back to Debug');
  }],

  ['a structure and an array open from the variables panel', async (playground) => {
    const page = await playground.open();
    await page.replaceSource(STRUCTURES);
    await clickGutter(page, 'source', 11);
    const view = await startDebugging(page);
    assert.equal(value(view, 'globals', 'corner').type, 'point');
    const open = async (name) => {
      await page.page.click(`#scopes .variable:has(> .twisty .variable-name:text-is("${name}")) > .twisty`);
      await page.page.waitForFunction((n) => [...document.querySelectorAll('#scopes .variable')]
        .some((v) => v.querySelector('.variable-name').textContent === n && v.querySelector('.children .variable')), name);
      return page.page.evaluate((n) => {
        const item = [...document.querySelectorAll('#scopes .variable')].find((v) => v.querySelector('.variable-name').textContent === n);
        return [...item.querySelectorAll(':scope > .children > .variable')].map((child) =>
          `${child.querySelector('.variable-name').textContent}=${child.querySelector('.variable-value').textContent}`);
      }, name);
    };
    assert.deepEqual(await open('corner'), ['x=7', 'y=9']);
    const squares = await open('squares');
    assert.deepEqual(squares, ['squares[0]=0', 'squares[1]=4', 'squares[2]=16']);
    // The globals from the data segment's start, by address: corner, then squares.
    await page.page.fill('#memory-at', 'DS:0');
    await page.page.fill('#memory-length', '10');
    await page.page.click('#memory-form button');
    await page.page.waitForSelector('#memory tr');
    assert.deepEqual(await page.page.$$eval('#memory .byte', (cells) => cells.map((c) => c.textContent)),
      ['07', '00', '09', '00', '00', '00', '04', '00', '10', '00']);
    await screenshot(page, 'structure-and-array');
    await page.page.click('#stop');
    await page.waitRunEnded();
  }],

  ['a divide error stops at its line with its message', async (playground) => {
    const page = await playground.open();
    await page.replaceSource(DIVIDE);
    const view = await startDebugging(page);
    assert.deepEqual(view.sourceLine, [2]);
    assert.match(view.fault, /divide/i);
    assert.equal(view.frames[0], 'ratio');
    assert.equal(value(view, 'parameters', 'b').value, '0');
    await screenshot(page, 'divide-error');
    await page.page.click('#continue');
    const ended = await page.waitRunEnded();
    assert.equal(ended.state, 'Program fault');
  }],

  ['a source that does not compile is not debugged, and both bars say so', async (playground) => {
    const page = await playground.open();
    await page.replaceSource('begin\n  x = 1;\nend\n');
    page.runsEnded = await page.page.evaluate(() => window.playground.runsEnded);
    await page.page.click('#debug');
    const ended = await page.waitRunEnded();
    assert.equal(ended.state, 'Not compiled');
    const view = await debugView(page);
    assert.deepEqual([view.state, view.status, view.frames], ['idle', 'Not compiled: see the console', []]);
    assert.equal(await focusedId(page), 'debug');
  }],

  ['Pause stops an endless loop in it, with the output written before; the registers and memory show', async (playground) => {
    const page = await playground.open();
    await page.replaceSource(ENDLESS);
    page.runsEnded = await page.page.evaluate(() => window.playground.runsEnded);
    await page.page.click('#debug');
    await page.page.waitForFunction(() => window.playground.debugger.state === 'running', null, { timeout: 15000 });
    assert.equal(await focusedId(page), 'pause', 'focus goes to Pause while it runs');
    // The '>' shown is written by a slice that ran on into the loop: only
    // then is a Pause sure to land in it and not in the start-up code.
    await page.page.waitForFunction(() => document.getElementById('output').textContent === '>', null, { timeout: 15000 });
    let view = await press(page, 'pause');
    assert.ok([9, 10, 11].includes(view.sourceLine[0]), `paused in the loop: line ${view.sourceLine}`);
    assert.equal(await page.page.textContent('#output'), '>');
    const registers = await page.page.$$eval('#registers .register', (cells) => cells.map((c) => c.querySelector('.register-name').textContent));
    assert.ok(['AX', 'SP', 'IP'].every((name) => registers.includes(name)), registers.join(' '));
    // The memory at the loop's counter; at the next stop its change is marked.
    await page.page.fill('#memory-at', 'n');
    await page.page.fill('#memory-length', '16');
    await page.page.click('#memory-form button');
    await page.page.waitForSelector('#memory tr');
    // Each turn of the loop changes n once: step until a stop comes after it.
    for (let step = 0; step < 4 && !value(view, 'locals', 'n')?.changed; ++step) view = await press(page, 'step-over');
    assert.ok(value(view, 'locals', 'n').changed, 'n is marked changed');
    await page.page.waitForSelector('#memory .byte.changed', { timeout: 5000 });
    await screenshot(page, 'paused-loop');
    await page.page.click('#stop');
    const stopped = await page.waitRunEnded();
    assert.deepEqual([stopped.state, stopped.output], ['Stopped by you', '>']);
  }],

  ['breakpoints on .ASM lines stop the program there, and both follow edits', async (playground) => {
    const page = await playground.open();
    await page.replaceSource(STEPS);
    // The last .ASM line of the statement "a = b + 1;" (source line 8).
    const asmLine = (await asmLinesOf(page, 8)).at(-1);
    await clickGutter(page, 'asm', asmLine);
    assert.deepEqual(await breakpoints(page, 'asm'), [asmLine]);
    const view = await startDebugging(page);
    assert.deepEqual(view.asmLine, [asmLine]);
    await screenshot(page, 'asm-breakpoint');
    await page.page.click('#stop');
    await page.waitRunEnded();
    // From the keyboard: F9 on the .ASM cursor's line removes it.
    await page.page.focus('#asm .cm-content');
    await page.page.evaluate((n) => {
      const view = window.playground.asmView;
      view.dispatch({ selection: { anchor: view.state.doc.line(n).from } });
    }, asmLine);
    await page.page.keyboard.press('F9');
    assert.deepEqual(await breakpoints(page, 'asm'), []);

    // A source breakpoint moves with its line when a line is typed above it.
    await clickGutter(page, 'source', 6);
    await page.typeAtEndOfLine(5, '\n  word extra = 0;');
    assert.deepEqual(await breakpoints(page, 'source'), [7]);
    await page.page.keyboard.press('F9');
    assert.deepEqual(await breakpoints(page, 'source'), [6, 7], 'F9 sets one on the cursor\'s line');
    await page.page.keyboard.press('F9');
    assert.deepEqual(await breakpoints(page, 'source'), [7], 'F9 again removes it');
  }],

  ['a breakpoint on a comment moves to the next line with code, in the gutter too', async (playground) => {
    const page = await playground.open();
    await page.replaceSource(STEPS.replace('  word a = 1;\n', '  // a comment\n  word a = 1;\n'));
    await clickGutter(page, 'source', 6);
    const view = await startDebugging(page);
    assert.deepEqual([view.sourceLine, await breakpoints(page, 'source')], [[7], [7]]);
    await page.page.click('#stop');
    await page.waitRunEnded();
  }],

  ['a breakpoint set while the program runs is sent to it', async (playground) => {
    const page = await playground.open();
    await page.replaceSource(ENDLESS);
    page.runsEnded = await page.page.evaluate(() => window.playground.runsEnded);
    await page.page.click('#debug');
    await page.page.waitForFunction(() => window.playground.debugger.state === 'running', null, { timeout: 15000 });
    await clickGutter(page, 'source', 10);
    let view = await waitStops(page, 1);
    assert.deepEqual(view.sourceLine, [10]);
    // An edit during the session: the program run stays the one begun, and
    // the bar says so.
    await page.typeAtEndOfLine(12, '\n');
    await page.waitCompiled();
    view = await debugView(page);
    assert.match(view.status, /The source has changed: Stop, then Debug/);
    assert.equal(view.state, 'stopped');
    await page.page.click('#stop');
    await page.waitRunEnded();
  }],

  ['on a 360 x 640 screen the controls, the panels and the output stay reachable', async (playground) => {
    const page = await playground.open(undefined, { width: 360, height: 640 });
    await page.replaceSource(FACTORIAL);
    await clickGutter(page, 'source', 2);
    await startDebugging(page);
    const box = (selector) => page.page.locator(selector).boundingBox();
    for (const id of ['continue', 'step-over', 'step-into', 'step-out', 'pause', 'stop']) {
      const b = await box(`#${id}`);
      assert.ok(b && b.y >= 0 && b.y + b.height <= 640 && b.x + b.width <= 360, `${id} in view: ${JSON.stringify(b)}`);
    }
    await screenshot(page, 'narrow-stopped');
    await page.page.locator('#scopes').scrollIntoViewIfNeeded();
    const scopes = await box('#scopes');
    assert.ok(scopes.y >= 0 && scopes.y < 640, `variables in view after scrolling: ${scopes.y}`);
    await screenshot(page, 'narrow-variables');
    await page.page.click('#stop');
    await page.waitRunEnded();
    await page.page.locator('#output').scrollIntoViewIfNeeded();
    const output = await box('#output');
    assert.ok(output.y >= 0 && output.y < 640, `output reachable: ${output.y}`);
  }],
];

runChecks(site, checks);
