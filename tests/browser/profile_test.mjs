// The profile in the page, in headless chromium on the built site: a
// program whose hot loop is known is run with Profile ticked; the heat bars
// stand on the lines that ran, carry every instruction the run counted, and
// the loop's lines hold nearly all of them, the longest bar on its
// condition; the hottest function listed is the loop's, and a click on it
// puts the cursor on its line; the cursor's line is told as text; a plain
// run shows no profile, and a change of the source takes the profile away;
// a debug session with Profile shows the profile so far at a stop, and the
// whole run's at its end. Screenshots of the heat and the lists are
// left in SCREENSHOT_DIR. Exit status 77 (skipped) where the browser, the
// npm packages or the built site are missing.
//
// usage: node profile_test.mjs SITE_DIR SCREENSHOT_DIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { runChecks } from './page_driver.mjs';

const [site, screenshotDir] = process.argv.slice(2);

// Lines 4 to 7 are the loop, run 5,000 times; count_up holds it.
const HOT_LOOP = 'word count_up(word n)\n  word i = 0;\n  word total = 0;\n  while i < n do\n' +
  '    total = total + i;\n    inc i;\n  end\n  return total;\nend\n\nvoid once()\n  word z = 1;\nend\n\n' +
  'begin\n  word s = count_up(5000);\n  once();\nend\n';
const LOOP_LINES = [4, 5, 6, 7];

const number = (text) => Number(text.replace(/,/g, ''));

// The bars of the source's heat gutter, each with the line it stands on,
// its width against the room the gutter gives it and what its title says.
function heatBars(page) {
  return page.page.evaluate(() => {
    const view = window.playground.sourceView;
    return [...document.querySelectorAll('#source .cm-heatGutter .heat-bar')].map((bar) => {
      const block = view.lineBlockAtHeight(bar.getBoundingClientRect().top + bar.offsetHeight / 2 - view.documentTop);
      return {
        line: view.state.doc.lineAt(block.from).number,
        width: bar.offsetWidth / (bar.parentElement.clientWidth - parseFloat(getComputedStyle(bar.parentElement).paddingLeft)
          - parseFloat(getComputedStyle(bar.parentElement).paddingRight)),
        title: bar.title,
      };
    });
  });
}

// "Line 5: 21.0% of the instructions (20,000)" as { line, percent, instructions }.
function readHeat(text) {
  const match = /^Line (\d+): (under 0\.1|[\d.]+)% of the instructions \(([\d,]+)\)$/.exec(text);
  assert.ok(match, `heat text: ${text}`);
  return { line: Number(match[1]), percent: match[2].startsWith('under') ? 0 : Number(match[2]), instructions: number(match[3]) };
}

function table(page, id) {
  return page.page.evaluate((tableId) => [...document.querySelectorAll(`#${tableId} tbody tr`)]
    .map((row) => [...row.cells].map((c) => c.textContent)), id);
}

const cursorLine = (page) => page.page.evaluate(() => {
  const view = window.playground.sourceView;
  return view.state.doc.lineAt(view.state.selection.main.head).number;
});

async function screenshot(page, name, selector = null) {
  fs.mkdirSync(screenshotDir, { recursive: true });
  const target = selector ? page.page.locator(selector) : page.page;
  await target.screenshot({ path: path.join(screenshotDir, `${name}.png`) });
}

const checks = [
  ['the heat of a known hot loop, the hottest function, and the profile taken away by a plain run and by a change', async (playground) => {
    const page = await playground.open();
    await page.replaceSource(HOT_LOOP);
    const plain = await page.run();
    assert.equal(plain.state, 'Exited');
    assert.ok(await page.page.isHidden('#profile-pane'), 'a plain run shows no profile');
    assert.deepEqual(await heatBars(page), []);

    await page.page.check('#profile');
    const profiled = await page.run();
    assert.deepEqual([profiled.state, profiled.status, profiled.instructions], [plain.state, plain.status, plain.instructions],
      'profiling changes nothing of the run');
    const total = number(profiled.instructions);

    // Every instruction counted is on a bar, or outside the source (the
    // program's head), as the summary says; the loop holds nearly all.
    const bars = await heatBars(page);
    const heat = bars.map((bar) => ({ ...readHeat(bar.title), width: bar.width, at: bar.line }));
    assert.ok(heat.every((h) => h.line === h.at), 'each bar stands on the line it names');
    const summary = await page.page.textContent('#profile-summary');
    const outside = number(/, ([\d,]+) of them outside the source/.exec(summary)?.[1] ?? '0');
    assert.equal(heat.reduce((sum, h) => sum + h.instructions, 0) + outside, total, summary);
    const inLoop = heat.filter((h) => LOOP_LINES.includes(h.line)).reduce((sum, h) => sum + h.instructions, 0);
    assert.ok(inLoop / total > 0.99, `the loop's share: ${inLoop} of ${total}`);
    const hottest = heat.reduce((a, b) => (b.instructions > a.instructions ? b : a));
    assert.equal(hottest.line, 4, 'the loop\'s condition runs most');
    assert.ok(hottest.width > 0.95, `the hottest bar fills its gutter: ${hottest.width}`);
    const body = heat.find((h) => h.line === 5);
    assert.ok(Math.abs(body.width - body.instructions / hottest.instructions) < 0.05, 'a bar is as long as its share of the hottest');
    assert.ok(!heat.some((h) => [10, 14].includes(h.line)), 'blank lines have no bar');

    // The hottest function is the loop's; the main program calls it and
    // takes it in with its callees.
    const functions = await table(page, 'hot-functions');
    assert.deepEqual(functions[0].slice(0, 2), ['count_up', '1']);
    assert.equal(functions[0][3], `${(number(functions[0][2]) / total * 100).toFixed(1)}%`);
    const main = functions.find((row) => row[0] === 'main program');
    assert.deepEqual([main[1], main[4]], ['15', '100.0%']);
    const lines = await table(page, 'hot-lines');
    assert.deepEqual(lines.slice(0, 2).map((row) => [row[0], row[3]]), [['4', 'while i < n do'], ['5', 'total = total + i;']]);
    await screenshot(page, 'profile-heat');
    await screenshot(page, 'profile-lists', '#profile-pane');

    // A click on a function puts the cursor on its line; the cursor's line
    // is told as text, as its bar's title tells it.
    await page.page.click('#hot-functions tbody tr:nth-child(3) .profile-go');
    assert.equal(await cursorLine(page), number(functions[2][1]));
    await page.page.click('#hot-lines tbody tr:nth-child(2) .profile-go');
    assert.equal(await cursorLine(page), 5);
    assert.equal(await page.page.textContent('#profile-line'), bars.find((b) => b.line === 5).title);
    await page.page.keyboard.press('ArrowDown');
    await page.page.keyboard.press('ArrowDown');
    assert.equal(await page.page.textContent('#profile-line'), bars.find((b) => b.line === 7).title);
    await page.page.keyboard.press('ArrowDown');
    await page.page.keyboard.press('ArrowDown');
    await page.page.keyboard.press('ArrowDown');
    assert.equal(await page.page.textContent('#profile-line'), 'Line 10: no instructions ran');

    // A plain run takes the profile away; so does a change of the source.
    await page.page.uncheck('#profile');
    await page.run();
    assert.ok(await page.page.isHidden('#profile-pane'));
    assert.deepEqual(await heatBars(page), []);
    await page.page.check('#profile');
    await page.run();
    assert.ok((await heatBars(page)).length > 0);
    await page.typeAtEndOfLine(12, ' ');
    await page.waitCompiled();
    assert.ok(await page.page.isHidden('#profile-pane'), 'a changed source has no profile');
    assert.deepEqual(await heatBars(page), []);
    assert.deepEqual(page.errors, []);
  }],

  ['a debug session with Profile shows the heat of the run so far at a stop, and the whole run\'s at its end', async (playground) => {
    const page = await playground.open();
    await page.replaceSource(HOT_LOOP);
    await page.page.check('#profile');
    const whole = (await page.run(), await heatBars(page)).map((bar) => bar.title);

    // A breakpoint on "return total;": the loop has run, the line not yet.
    await page.typeAtEndOfLine(8, '');
    await page.page.keyboard.press('F9');
    page.runsEnded = await page.page.evaluate(() => window.playground.runsEnded);
    await page.page.click('#debug');
    await page.page.waitForFunction(() => window.playground.debugger.state === 'stopped', null, { timeout: 30000 });
    const atStop = (await heatBars(page)).map((bar) => readHeat(bar.title));
    const soFar = await page.page.evaluate(() => window.playground.debugger.stop.instructions);
    assert.equal(atStop.reduce((sum, h) => sum + h.instructions, 0), soFar, 'the bars hold the instructions run so far');
    assert.match(await page.page.textContent('#profile-summary'), new RegExp(`^${soFar.toLocaleString('en-US')} instructions ran so far`));
    assert.ok(!atStop.some((h) => h.line === 8), 'the line stopped at has not run');
    assert.ok(atStop.filter((h) => LOOP_LINES.includes(h.line)).reduce((sum, h) => sum + h.instructions, 0) / soFar > 0.99);
    assert.equal((await table(page, 'hot-functions'))[0][0], 'count_up');
    await screenshot(page, 'profile-at-stop');

    await page.page.click('#continue');
    await page.waitRunEnded();
    assert.deepEqual((await heatBars(page)).map((bar) => bar.title), whole, 'the end shows the whole run, as a profiled run does');
    assert.doesNotMatch(await page.page.textContent('#profile-summary'), /so far/);
    assert.deepEqual(page.errors, []);
  }],
];

runChecks(site, checks);
