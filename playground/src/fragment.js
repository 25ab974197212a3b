// The source in the URL fragment, so that a link carries a program: the
// UTF-8 of the text, compressed with raw deflate, in base64url without
// padding ("#" followed by that). decodeFragment gives null for a fragment
// that is empty or does not decode.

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

export async function encodeFragment(source) {
  const packed = await pipeThrough(new TextEncoder().encode(source), new CompressionStream('deflate-raw'));
  return '#' + toBase64url(packed);
}

export async function decodeFragment(hash) {
  const text = hash.replace(/^#/, '');
  if (text === '') return null;
  try {
    const bytes = await pipeThrough(fromBase64url(text), new DecompressionStream('deflate-raw'));
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}
