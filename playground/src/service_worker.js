// The page's service worker: the page works offline, a reload and a new
// tab too, once it has been loaded. build.mjs writes it into the site as
// sw.js, with SITE_FILES the files of the site and SITE_VERSION a digest of
// their contents: a change of any file changes this script, and the
// browser installs the new one in place of the old.
//
// On install it caches every file of the site under the version's name; on
// activation it removes the caches of other versions and takes the open
// pages. A request of the page's own goes to the network first (so an
// online page always gets the newest files) and is answered from the cache
// when the network fails.
/* global SITE_FILES, SITE_VERSION */
const CACHE = `veldrin-playground-${SITE_VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(SITE_FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name !== CACHE && name.startsWith('veldrin-playground-')) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).catch(async () => {
    const cache = await caches.open(CACHE);
    // A navigation to the page (any query) is answered by its index.html.
    const cached = await cache.match(request, { ignoreSearch: true })
      ?? (request.mode === 'navigate' ? await cache.match('./') : undefined);
    return cached ?? Response.error();
  }));
});
