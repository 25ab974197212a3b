// Drives the built playground in headless Debian chromium through
// playwright-core, for the browser test and the figures script.
//
// whyNotRunnable(site) names what is missing to run at all (chromium, the
// npm packages, the built site), or gives null. openPlayground(site) serves
// the site on a free port of 127.0.0.1 and launches the browser; its
// newPage(viewport) a bare page in a fresh browser context; open(url, viewport) gives a Playground: a page
// loaded and its compiler ready, with
// the operations a person performs (type, choose an example, run, stop) and
// what they see (the .ASM, console, meaning, marked line, run results).
// runChecks(site, checks) runs a test's checks ([name, async (playground)
// => ...]) one by one on one browser, printing each one's outcome, and ends
// the process: 0 when all passed, 1 when one failed, 77 when it cannot run.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const CHROMIUM = process.env.VELDRIN_CHROMIUM ?? '/usr/bin/chromium';
const playgroundDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../playground');
const requirePlayground = createRequire(path.join(playgroundDir, 'package.json'));

export function whyNotRunnable(site) {
  if (!fs.existsSync(CHROMIUM)) return `${CHROMIUM} is not installed (Debian package chromium)`;
  try {
    requirePlayground.resolve('playwright-core');
  } catch {
    return 'playground/node_modules has no playwright-core (run scripts/deps.sh)';
  }
  for (const file of ['index.html', 'main.js', 'engine_worker.js', 'veldrin_engine.wasm']) {
    if (!fs.existsSync(path.join(site, file))) return `the site is not built: ${path.join(site, file)} is missing (scripts/playground.sh --build-only)`;
  }
  return null;
}

export async function openPlayground(site) {
  const { chromium } = requirePlayground('playwright-core');
  const { serve } = await import(pathToFileURL(path.join(playgroundDir, 'serve.mjs')).href);
  const server = await serve(site, 0);
  // Root runs chromium only without its sandbox.
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox'] });
  // Each page in a context of its own, as if opened by another person.
  const newPage = async (viewport = { width: 1280, height: 800 }) => (await browser.newContext({ viewport })).newPage();
  return {
    url: server.url,
    newPage,
    async open(url = server.url, viewport = undefined) {
      const page = await newPage(viewport);
      const playground = new Playground(page);
      await page.goto(url);
      await playground.waitCompiled();
      return playground;
    },
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

export async function runChecks(site, checks) {
  const missing = whyNotRunnable(site);
  if (missing) {
    console.log(`skipped: ${missing}`);
    process.exit(77);
  }
  try {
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
  } catch (error) {
    console.error(error);
    process.exit(1);
  }
}

export class Playground {
  constructor(page) {
    this.page = page;
    this.errors = [];
    page.on('pageerror', (error) => this.errors.push(error.message));
  }

  source() {
    return this.page.evaluate(() => window.playground.sourceView.state.doc.toString());
  }

  asm() {
    return this.page.evaluate(() => window.playground.asmView.state.doc.toString());
  }

  // Until the result shown is that of the text in the editor.
  async waitCompiled(timeout = 15000) {
    await this.page.waitForFunction(
      () => window.playground?.compiledSource != null && window.playground.compiledSource === window.playground.sourceView.state.doc.toString(),
      null, { timeout });
  }

  // Replaces the whole source as a paste does: select all, then one insertion.
  async replaceSource(text) {
    await this.page.click('#source .cm-content');
    await this.page.keyboard.press('Control+A');
    await this.page.keyboard.insertText(text);
    await this.waitCompiled();
  }

  // Types keys one by one at the end of the given line (1-based).
  async typeAtEndOfLine(line, keys) {
    await this.page.evaluate((n) => {
      const view = window.playground.sourceView;
      view.focus();
      view.dispatch({ selection: { anchor: view.state.doc.line(n).to } });
    }, line);
    await this.page.keyboard.type(keys);
  }

  async chooseExample(name) {
    await this.page.selectOption('#examples', name);
    await this.waitCompiled();
  }

  async setLimit(limit) {
    await this.page.fill('#limit', String(limit));
  }

  // By the Run button, or with byKey by Ctrl+Enter in the source editor.
  async startRun({ byKey = false } = {}) {
    this.runsEnded = await this.page.evaluate(() => window.playground.runsEnded);
    if (byKey) {
      await this.page.click('#source .cm-content');
      await this.page.keyboard.press('Control+Enter');
    } else {
      await this.page.click('#run');
    }
  }

  async waitRunEnded(timeout = 60000) {
    await this.page.waitForFunction((before) => window.playground.runsEnded > before, this.runsEnded, { timeout });
    return this.runResult();
  }

  async run({ timeout, byKey } = {}) {
    await this.startRun({ byKey });
    return this.waitRunEnded(timeout);
  }

  async stop() {
    await this.page.click('#stop');
    return this.waitRunEnded();
  }

  runResult() {
    return this.page.evaluate(() => {
      const text = (id) => document.getElementById(id).textContent;
      return {
        state: text('run-state'), status: text('exit-status'), instructions: text('instructions'),
        time: text('run-time'), output: text('output'), message: text('run-message'),
      };
    });
  }

  // The console, the meaning, and the marked line: its number and text by
  // the line decoration, and whether the gutter marker stands level with it.
  diagnostics() {
    return this.page.evaluate(() => {
      const view = window.playground.sourceView;
      const marked = [...document.querySelectorAll('#source .cm-line.cm-errorLine')];
      const markers = [...document.querySelectorAll('#source .error-marker')];
      const lines = marked.map((element) => view.state.doc.lineAt(view.posAtDOM(element)).number);
      const level = marked.length === 1 && markers.length === 1
        && Math.abs(marked[0].getBoundingClientRect().top - markers[0].parentElement.getBoundingClientRect().top) < 2;
      return {
        console: document.getElementById('console').textContent,
        meaning: document.getElementById('meaning').textContent,
        markedLines: lines,
        markedText: marked.map((element) => element.textContent),
        markerLevel: level,
      };
    });
  }
}
