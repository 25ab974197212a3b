// Bundles the playground into one static folder:
//   node build.mjs --engine DIR --out DIR
// DIR of --engine holds veldrin_engine.js and veldrin_engine.wasm (the
// engine's emscripten build). The output: index.html, main.js and main.css
// (the page, minified), engine_worker.js (the worker, with the engine's
// JavaScript), veldrin_engine.wasm, input.html and debugging-in-the-page.html
// (docs/input.md and docs/debugging-in-the-page.md as pages, which the page links to),
// and sw.js (service_worker.js, which caches them
// all for offline use, given their names and a digest of them). The examples of examples/*.vld are built
// into the page as the module 'veldrin:examples': [{ name, source }] by name.
import { build } from 'esbuild';
import { marked } from 'marked';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const examplesDir = path.join(here, '..', 'examples');
const docsDir = path.join(here, '..', 'docs');

// A Markdown document of docs/ as a page of the site. Its links to other
// documents point to the repository's files, which the site does not hold.
function writeDocPage(name, title, out) {
  const body = marked.parse(fs.readFileSync(path.join(docsDir, `${name}.md`), 'utf8'));
  const page = `<!doctype html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n` +
    `<meta name="viewport" content="width=device-width, initial-scale=1">\n<title>${title}</title>\n` +
    '<link rel="icon" href="data:,">\n<style>body { font-family: system-ui, sans-serif; max-width: 50rem; ' +
    'margin: 1rem auto; padding: 0 1rem; line-height: 1.5; } pre { background: #f6f7f9; padding: 0.5rem; ' +
    'overflow: auto; }</style>\n</head>\n<body>\n<p><a href="./">Back to the playground</a></p>\n' +
    `${body}</body>\n</html>\n`;
  fs.writeFileSync(path.join(out, `${name}.html`), page);
}

function option(name) {
  const at = process.argv.indexOf(name);
  if (at < 0 || at + 1 >= process.argv.length) throw new Error(`usage: node build.mjs --engine DIR --out DIR (${name} missing)`);
  return path.resolve(process.argv[at + 1]);
}

const examplesPlugin = {
  name: 'veldrin-examples',
  setup(bundle) {
    bundle.onResolve({ filter: /^veldrin:examples$/ }, () => ({ path: examplesDir, namespace: 'veldrin-examples' }));
    bundle.onLoad({ filter: /.*/, namespace: 'veldrin-examples' }, () => {
      const names = fs.readdirSync(examplesDir).filter((name) => name.endsWith('.vld')).sort();
      const examples = names.map((name) => ({ name, source: fs.readFileSync(path.join(examplesDir, name), 'utf8') }));
      return { contents: `export default ${JSON.stringify(examples)};`, loader: 'js', watchDirs: [examplesDir] };
    });
  },
};

// The engine's emscripten output is found in the engine's build folder.
function enginePlugin(engineDir) {
  return {
    name: 'veldrin-engine',
    setup(bundle) {
      bundle.onResolve({ filter: /(^|\/)veldrin_engine\.js$/ }, () => ({ path: path.join(engineDir, 'veldrin_engine.js') }));
    },
  };
}

// sw.js: the service worker, told the site's files and a digest of their
// contents, so that it changes whenever one of them does.
async function writeServiceWorker(out) {
  const files = fs.readdirSync(out).filter((name) => fs.statSync(path.join(out, name)).isFile()).sort();
  const digest = crypto.createHash('sha256');
  for (const name of files) digest.update(name).update('\0').update(fs.readFileSync(path.join(out, name)));
  const version = digest.digest('hex').slice(0, 16);
  await build({
    entryPoints: [path.join(here, 'src/service_worker.js')], outfile: path.join(out, 'sw.js'), bundle: false, minify: true,
    target: 'es2022', logLevel: 'warning',
    define: { SITE_FILES: JSON.stringify(['./', ...files]), SITE_VERSION: JSON.stringify(version) },
  });
}

async function main() {
  const engineDir = option('--engine');
  const out = option('--out');
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(out, { recursive: true });
  const common = { outdir: out, bundle: true, minify: true, format: 'esm', target: 'es2022', platform: 'browser', logLevel: 'warning' };
  await build({ ...common, entryPoints: { main: path.join(here, 'src/main.js') }, plugins: [examplesPlugin] });
  // The page starts the worker from a blob: URL, which is no base for the
  // engine's own addresses: the worker's real one is given to it as
  // self.veldrinWorkerUrl (engine_clients.js).
  await build({
    ...common,
    entryPoints: { engine_worker: path.join(here, 'src/engine_worker.js') },
    define: { 'import.meta.url': 'self.veldrinWorkerUrl' },
    plugins: [enginePlugin(engineDir)],
  });
  fs.copyFileSync(path.join(here, 'src/index.html'), path.join(out, 'index.html'));
  fs.copyFileSync(path.join(engineDir, 'veldrin_engine.wasm'), path.join(out, 'veldrin_engine.wasm'));
  writeDocPage('input', 'Input: standard input, the command tail and files', out);
  writeDocPage('debugging-in-the-page', 'Debugging in the playground', out);
  await writeServiceWorker(out);
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
