// The playground's static server (playground/serve.mjs) against hostile
// requests: each of a table of malformed paths, escapes from its folder,
// unreadable and special files, bad HTTP and dropped connections gets its
// error status, and then a normal request is still served; the page is sent
// compressed where the client takes it, and not again to one that holds it
// (its ETag). The server runs
// as its own process (as scripts/playground.sh starts it), as an unprivileged
// user when the test runs as root, so that a file without read permission is
// unreadable to it.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const SERVER = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'playground', 'serve.mjs');
const NOBODY = 65534;
const asRoot = process.getuid() === 0;

let site;
let server;
let port;

// The served folder: a page, a large file, a file nobody may read, a FIFO,
// a folder without a page, and links out of the folder and within it.
function makeSite() {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrin-serve-'));
  fs.chmodSync(top, 0o755);
  const dir = path.join(top, 'site');
  fs.mkdirSync(path.join(dir, 'sub'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'index.html'), '<p>page</p>\n');
  fs.writeFileSync(path.join(dir, 'big.bin'), Buffer.alloc(8 << 20, 7));
  fs.writeFileSync(path.join(dir, 'secret.txt'), 'secret\n');
  fs.chmodSync(path.join(dir, 'secret.txt'), 0o000);
  fs.writeFileSync(path.join(top, 'outside.txt'), 'outside\n');
  fs.symlinkSync(path.join(top, 'outside.txt'), path.join(dir, 'out.txt'));
  fs.symlinkSync(top, path.join(dir, 'up'));
  fs.symlinkSync('index.html', path.join(dir, 'same.html'));
  execFileSync('mkfifo', [path.join(dir, 'pipe')]);
  for (const entry of [dir, path.join(dir, 'sub')]) fs.chmodSync(entry, 0o755);
  return { top, dir };
}

// Sends raw bytes and gives the status of the answer (0 when the connection
// ended without one).
function rawStatus(bytes) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    let answer = '';
    socket.setTimeout(5000, () => reject(new Error(`no answer to ${JSON.stringify(bytes.slice(0, 60))}`)));
    socket.on('data', (data) => {
      answer += data.toString('latin1');
      const match = /^HTTP\/1\.1 (\d{3})/.exec(answer);
      if (match) {
        resolve(Number(match[1]));
        socket.destroy();
      }
    });
    socket.on('error', () => resolve(0));
    socket.on('close', () => resolve(0));
    socket.write(bytes);
  });
}

const get = (target, method = 'GET') => rawStatus(`${method} ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);

// Asks for the large file, reads a little of it and drops the connection.
function dropMidway() {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    socket.on('data', () => socket.destroy());
    socket.on('close', resolve);
    socket.on('error', resolve);
    socket.write('GET /big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n');
  });
}

before(async () => {
  site = makeSite();
  server = spawn(process.execPath, [SERVER, site.dir, '0'], {
    stdio: ['ignore', 'pipe', 'inherit'],
    ...(asRoot ? { uid: NOBODY, gid: NOBODY } : {}),
  });
  const url = await new Promise((resolve, reject) => {
    server.stdout.once('data', (data) => resolve(data.toString().trim()));
    server.once('exit', (code) => reject(new Error(`the server ended with ${code}`)));
  });
  port = Number(new URL(url).port);
});

after(() => {
  server.kill();
  fs.rmSync(site.top, { recursive: true, force: true });
});

const HOSTILE = [
  ['a NUL in the path', '/%00', 400],
  ['a NUL before an extension', '/index.html%00.js', 400],
  ['an escape cut short', '/%E0%A4%A', 400],
  ['an escape of no hex digits', '/%ZZ', 400],
  ['a path of 10,000 characters', `/${'a'.repeat(10000)}`, 414],
  ['dot segments', '/../../etc/passwd', 404],
  ['escaped dot segments', '/%2e%2e/%2e%2e/etc/passwd', 404],
  ['an escaped backslash climb', '/..%5c..%5cetc%5cpasswd', 404],
  ['a symbolic link to a file outside', '/out.txt', 403],
  ['a path through a linked folder outside', '/up/outside.txt', 403],
  ['a file without read permission', '/secret.txt', 403],
  ['a FIFO', '/pipe', 404],
  ['a folder without a page', '/sub/', 404],
  ['a folder itself', '/sub', 404],
  ['a missing file', '/missing.js', 404],
  ['an absolute-form target', 'http://elsewhere/../index.html%00', 400],
];

// A GET with the given headers: { status, headers, body } as received.
function getWith(target, headers) {
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: target, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

// A page larger than it is compressed, asked for with each Accept-Encoding.
test('the page is sent compressed where the client takes it, anything else as it is', async () => {
  const page = `<p>${'page '.repeat(2000)}</p>\n`;
  fs.writeFileSync(path.join(site.dir, 'long.html'), page);
  const cases = [
    ['/long.html', 'gzip, deflate, br', 'br'],
    ['/long.html', 'gzip, deflate', 'gzip'],
    ['/long.html', 'br;q=0, gzip;q=0.5', 'gzip'],
    ['/long.html', '*', 'br'],
    ['/long.html', 'identity', undefined],
    ['/long.html', undefined, undefined],
    ['/big.bin', 'gzip, br', undefined],
  ];
  for (const [target, accept, expected] of cases) {
    const asked = accept === undefined ? {} : { 'Accept-Encoding': accept };
    const answer = await getWith(target, asked);
    const encoding = answer.headers['content-encoding'];
    assert.equal(encoding, expected, `${target} with ${accept}`);
    // Asked again with its ETag: 304 and no body.
    const again = await getWith(target, { ...asked, 'If-None-Match': answer.headers.etag });
    assert.deepEqual([again.status, again.body.length], [304, 0], `${target} with ${accept} and its ETag`);
    const body = encoding === 'br' ? zlib.brotliDecompressSync(answer.body)
      : encoding === 'gzip' ? zlib.gunzipSync(answer.body) : answer.body;
    if (target === '/long.html') {
      assert.equal(body.toString(), page);
      if (encoding) assert.ok(answer.body.length < page.length / 10, `${encoding}: ${answer.body.length} bytes`);
    } else {
      assert.equal(body.length, 8 << 20);
    }
  }
});

test('each hostile request gets its error status, and the server goes on', async (t) => {
  for (const [name, target, status] of HOSTILE) {
    await t.test(name, async () => assert.equal(await get(target), status));
  }
  await t.test('a method other than GET and HEAD', async () => assert.equal(await get('/index.html', 'POST'), 405));
  await t.test('a request that is no HTTP', async () => assert.equal(await rawStatus('BLAH\r\n\r\n'), 400));
  await t.test('connections dropped during a large answer', async () => {
    for (let k = 0; k < 20; ++k) await dropMidway();
  });
  await t.test('a link within the folder is served', async () => assert.equal(await get('/same.html'), 200));
  const page = await fetch(`http://127.0.0.1:${port}/`);
  assert.equal(page.status, 200);
  assert.equal(await page.text(), '<p>page</p>\n');
  assert.equal(server.exitCode, null, 'the server ended');
});
