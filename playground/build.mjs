// Bundles the playground into one static folder:
//   node build.mjs --engine DIR --out DIR
// DIR of --engine holds veldrin_engine.js and veldrin_engine.wasm (the
// engine's emscripten build). The output: index.html, main.js and main.css
// (the page, minified), engine_worker.js (the worker, with the engine's
// JavaScript), veldrin_engine.wasm. The examples of examples/*.vld are built
// into the page as the module 'veldrin:examples': [{ name, source }] by name.
import { build } from 'esbuild';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const examplesDir = path.join(here, '..', 'examples');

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
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
