// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the page's files in the browser, so that the game loads and plays without the network
// once it has been opened. Every build has its own version (stamped in by web/stamp.cmake) and
// its own cache: a new build is a new worker, which fetches its files whole before it takes
// over and then drops the old ones. The page itself is asked of the network first, so a new
// build served is what the next visit gets; without the network, the kept page is shown.
'use strict';

const BUILD = '@KTOTAM_BUILD@';
const CACHE = 'ktotam-' + BUILD;
const PAGE = 'index.html';
const FILES = [
  PAGE,
  'page.css?v=' + BUILD,
  'page.js?v=' + BUILD,
  'progress.css?v=' + BUILD,
  'progress.js?v=' + BUILD,
  'progress-panel.js?v=' + BUILD,
  'ktotam.js?v=' + BUILD,
  'ktotam.wasm?v=' + BUILD,
  'ktotam.data?v=' + BUILD,
  'manifest.webmanifest?v=' + BUILD,
  'icon-32.png',
  'icon-192.png',
  'icon-512.png',
];
// A network that neither answers nor fails (a captive portal, a train) is given up on after
// this long, and the kept page shown.
const PAGE_WAIT_MS = 4000;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, {cache: 'no-cache'}))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names.filter((n) => n.startsWith('ktotam-') && n !== CACHE).map((n) => caches.delete(n)),
        ),
      )
      .then(() => self.clients.claim()),
  );
});

function pageFromNetwork(request) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no answer')), PAGE_WAIT_MS);
    fetch(request).then(
      (response) => {
        clearTimeout(timer);
        if (response.ok) resolve(response);
        else reject(new Error(String(response.status)));
      },
      (error) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(
      pageFromNetwork(request).catch(() =>
        caches
          .open(CACHE)
          .then((cache) => cache.match(PAGE))
          .then((kept) => kept || fetch(request)),
      ),
    );
    return;
  }
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(request))
      .then((kept) => kept || fetch(request)),
  );
});
