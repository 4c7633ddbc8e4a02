// The page's service worker: it keeps the page, its code, the manifest and the icons in a cache
// named after the build's content (web/ServiceWorker.cmake writes the name at build time), so the
// game starts with no network once it has been visited. A new build is a new worker with a new
// cache: it takes over at once and the old cache goes.
//
// The network comes first while it answers within kNetworkSeconds, so a visit online always gets
// the newest build; without it (or too slow) the cache answers. The leaderboard server's API
// (/v1/, /healthz) always goes to the network.
const kCache = 'rimwhirl-@BUILD@';
const kFiles = ['./', 'index.js', 'index.wasm', 'manifest.webmanifest', 'icons/192x192/apps/rimwhirl.png',
  'icons/512x512/apps/rimwhirl.png', 'icons/512x512/apps/rimwhirl-maskable.png'];
const kNetworkSeconds = 3;

self.addEventListener('install', (event) => {
  // Past the browser's HTTP cache: the files of this build, not older ones.
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('rimwhirl-') && n !== kCache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

function fromCache(request) {
  return caches.open(kCache).then((cache) => cache.match(request, { ignoreSearch: true }));
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The leaderboard's answers are live or nothing: never kept, never served from the cache.
  if (url.pathname.startsWith('/v1/') || url.pathname === '/healthz') return;
  event.respondWith(new Promise((resolve, reject) => {
    let settled = false;
    const fallBack = () => {
      if (settled) return;
      settled = true;
      fromCache(request).then((cached) => (cached ? resolve(cached) : fetch(request).then(resolve, reject)), reject);
    };
    const timer = setTimeout(fallBack, kNetworkSeconds * 1000);
    fetch(request).then((response) => {
      clearTimeout(timer);
      if (settled) return;
      settled = true;
      resolve(response);
    }, () => {
      clearTimeout(timer);
      fallBack();
    });
  }));
});
