// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the page's files in the browser, so that the game loads and plays without the network
// once it has been opened. Every build has its own version (stamped in by web/stamp.cmake) and
// its own cache: a new build is a new worker, which fetches its files whole before it takes
// over and then drops the old ones. The page and its files are asked of the network first, past
// the browser's HTTP cache (revalidated with the server, whatever caching it asks for or leaves
// to the browser's guess), so a new build served is what the next visit gets; without the
// network, the kept ones are shown.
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
// this long, and the kept page shown; a file, which may be large, is given longer.
const PAGE_WAIT_MS = 4000;
const FILE_WAIT_MS = 15000;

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

function kept(key) {
  return caches.open(CACHE).then((cache) => cache.match(key));
}

// The server's own answer, asked past the HTTP cache (a revalidation, which costs little when
// nothing changed); where it fails, is no success or does not come within waitMs, the kept
// copy of key, or without one whatever the network gives.
function fromNetwork(request, key, waitMs) {
  const network = fetch(request, {cache: 'no-cache'});
  const fallBack = () => kept(key).then((answer) => answer || network);
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(fallBack()), waitMs);
    network.then(
      (response) => {
        clearTimeout(timer);
        resolve(response.ok ? response : fallBack());
      },
      () => {
        clearTimeout(timer);
        resolve(fallBack());
      },
    );
  });
}

// The sound file is not among the files fetched at the start (most players never ask for it):
// it is kept once the page has asked for it, for play without the network from then on.
function keepSounds(request) {
  return fromNetwork(request, request, FILE_WAIT_MS).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches
        .open(CACHE)
        .then((cache) => cache.put(request, copy))
        .catch(() => {});
    }
    return response;
  });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') event.respondWith(fromNetwork(request, PAGE, PAGE_WAIT_MS));
  else if (new URL(request.url).pathname.endsWith('/ktotam.snd'))
    event.respondWith(keepSounds(request));
  else event.respondWith(fromNetwork(request, request, FILE_WAIT_MS));
});
