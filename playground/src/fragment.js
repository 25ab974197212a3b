// The source in the URL fragment, so that a link carries a program: the
// UTF-8 of the text, compressed with raw deflate, in base64url without
// padding ("#" followed by that). When the run's standard input or command
// tail is not empty, both follow, each packed the same way, after a "."
// (no base64url digit): "#SOURCE.INPUT.TAIL". decodeFragment gives
// { source, stdin, tail }, or null for a fragment that is empty or does not
// decode.

async function pipeThrough(bytes, transform) {
  const stream = new Blob([bytes]).stream().pipeThrough(transform);
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

function toBase64url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64url(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

async function pack(text) {
  return toBase64url(await pipeThrough(new TextEncoder().encode(text), new CompressionStream('deflate-raw')));
}

async function unpack(text) {
  const bytes = await pipeThrough(fromBase64url(text), new DecompressionStream('deflate-raw'));
  return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
}

export async function encodeFragment(source, { stdin = '', tail = '' } = {}) {
  const parts = [source, ...(stdin !== '' || tail !== '' ? [stdin, tail] : [])];
  return '#' + (await Promise.all(parts.map(pack))).join('.');
}

export async function decodeFragment(hash) {
  const parts = hash.replace(/^#/, '').split('.');
  if (parts[0] === '' || (parts.length !== 1 && parts.length !== 3)) return null;
  try {
    const [source, stdin = '', tail = ''] = await Promise.all(parts.map(unpack));
    return { source, stdin, tail };
  } catch {
    return null;
  }
}
