// A static file server for the built playground, on 127.0.0.1 only:
//   node serve.mjs DIR [PORT]      (PORT 0 or none: a free port)
// prints the page's URL and serves until it is ended. serve(dir, port)
// resolves with { url, close } for scripts that run it in process. No logic
// beyond files: GET and HEAD of a regular file under DIR, with its MIME type.
// The page's own kinds of file (HTML, scripts, styles, WebAssembly, JSON,
// SVG) are sent compressed, br or gzip, to a client whose Accept-Encoding
// takes one; anything else, and to any other client, as it is. Each file
// carries an ETag (of its size and time of change, and the encoding): a
// request whose If-None-Match names it gets 304 and no body, so a browser
// revalidates what it holds (the service worker's copies too) without
// fetching it again.
//
// Any web page the user visits can send requests here, so every request is
// taken as hostile, and none can end the server: a path that is malformed
// (a bad escape, a NUL, over-long) is answered 400 or 414, a path that leads
// out of DIR through a symbolic link 403, a file that cannot be read 403, a
// missing file or anything but a regular file 404, and a read that fails
// midway or a connection the client drops ends that response alone.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pipeline } from 'node:stream';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.css', '.wasm', '.json', '.svg']);

// The encodings the server offers, the one preferred first, each with the
// stream that makes it.
const ENCODINGS = [
  ['br', () => zlib.createBrotliCompress({ params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 6 } })],
  ['gzip', () => zlib.createGzip()],
];

// The first of ENCODINGS that an Accept-Encoding header takes (a q of 0
// refuses one; "*" takes any not named), or null for the file as it is.
function chosenEncoding(header = '') {
  const accepted = new Map();
  for (const item of header.split(',')) {
    const [token, ...params] = item.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (token) accepted.set(token, q === undefined ? 1 : Number(q.slice(2)) || 0);
  }
  const wildcard = accepted.get('*') ?? 0;
  const entry = ENCODINGS.find(([name]) => (accepted.get(name) ?? wildcard) > 0);
  return entry ?? null;
}

// Longer request targets than any file of the site needs are refused.
const MAX_TARGET = 2048;

class Refusal extends Error {
  constructor(status, text) {
    super(text);
    this.status = status;
  }
}

// The file a request target names, as a path under `root` (lexically), or a
// Refusal for a target no file can have.
function fileFor(root, target) {
  if (target.length > MAX_TARGET) throw new Refusal(414, 'request target too long');
  let name;
  try {
    name = decodeURIComponent(new URL(target, 'http://host').pathname);
  } catch {
    throw new Refusal(400, 'malformed path');
  }
  if (name.includes('\0')) throw new Refusal(400, 'malformed path');
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(root, path.normalize(name));
  if (!file.startsWith(root + path.sep)) throw new Refusal(403, 'outside the served folder');
  return file;
}

// The refusal for an error of the file system on the way to a file.
function refusalFor(error) {
  if (error instanceof Refusal) return error;
  if (error.code === 'EACCES' || error.code === 'EPERM') return new Refusal(403, 'not readable');
  if (error.code === 'ENOENT' || error.code === 'ENOTDIR' || error.code === 'ELOOP') return new Refusal(404, 'not found');
  return new Refusal(500, 'cannot read');
}

// Opens the file for reading once its real path is known to lie under the
// root's real path and it is a regular file. O_NONBLOCK keeps a FIFO put
// there in the meantime from holding a worker thread.
async function openServed(realRoot, file) {
  const real = await fs.promises.realpath(file);
  if (!real.startsWith(realRoot + path.sep)) throw new Refusal(403, 'outside the served folder');
  const handle = await fs.promises.open(real, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
  try {
    const stats = await handle.stat();
    if (!stats.isFile()) throw new Refusal(404, 'not found');
    return { handle, stats, real };
  } catch (error) {
    await handle.close();
    throw error;
  }
}

function refuse(response, refusal) {
  if (response.headersSent) {
    response.destroy();
    return;
  }
  response.writeHead(refusal.status, { 'Content-Type': 'text/plain; charset=utf-8' }).end(`${refusal.message}\n`);
}

async function answer(root, realRoot, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  const { handle, stats, real } = await openServed(realRoot, fileFor(root, request.url));
  const extension = path.extname(real);
  const compressible = COMPRESSIBLE.has(extension);
  const encoding = compressible ? chosenEncoding(request.headers['accept-encoding']) : null;
  const vary = compressible ? { Vary: 'Accept-Encoding' } : {};
  const tag = `"${stats.size.toString(36)}-${Math.trunc(stats.mtimeMs).toString(36)}${encoding ? `-${encoding[0]}` : ''}"`;
  if ((request.headers['if-none-match'] ?? '').split(',').some((item) => item.trim() === tag)) {
    await handle.close();
    response.writeHead(304, { ETag: tag, 'Cache-Control': 'no-cache', ...vary });
    response.end();
    return;
  }
  response.writeHead(200, {
    ETag: tag,
    'Content-Type': TYPES[extension] ?? 'application/octet-stream',
    ...(encoding ? { 'Content-Encoding': encoding[0] } : { 'Content-Length': stats.size }),
    ...vary,
    'Cache-Control': 'no-cache',
    'X-Content-Type-Options': 'nosniff',
  });
  if (request.method === 'HEAD') {
    await handle.close();
    response.end();
    return;
  }
  // pipeline closes the file and the response on a read error or when the
  // client goes away; a response cut after its head cannot say more.
  const done = (error) => {
    if (error) response.destroy();
  };
  if (encoding) pipeline(handle.createReadStream(), encoding[1](), response, done);
  else pipeline(handle.createReadStream(), response, done);
}

export function serve(dir, port = 0) {
  const root = path.resolve(dir);
  const realRoot = fs.realpathSync(root);
  const server = http.createServer((request, response) => {
    request.on('error', () => response.destroy());
    answer(root, realRoot, request, response).catch((error) => refuse(response, refusalFor(error)));
  });
  // A request that is no HTTP at all: 400, and that connection ends.
  server.on('clientError', (error, socket) => {
    if (socket.writable && !socket.destroyed) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [dir, port = '0'] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node serve.mjs DIR [PORT]');
    process.exit(2);
  }
  serve(dir, Number(port)).then(({ url }) => console.log(url), (error) => {
    console.error(`cannot serve on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  });
}
