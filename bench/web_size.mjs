// SPDX-License-Identifier: GPL-3.0-or-later
// What a first visit of the page downloads: every file its service worker keeps (the page, its
// scripts and styles, the module, the art files, the manifest and the icons) and the worker
// itself, raw, compressed with gzip -9 and with brotli at its highest quality (as a server
// that compresses ahead of time serves them), file by file and in all. A later visit fetches
// the changed files only.
//
//   node bench/web_size.mjs NAME=WEB_DIR...      (WEB_DIR: a built page, build-web/web say)
//
// Several folders are printed side by side (a build before and after a change, say). A report
// to read, not a test. Status 0, or 2 for a bad command line or a folder without the worker.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const builds = process.argv.slice(2).map((word) => {
  const at = word.indexOf('=');
  return at > 0 ? {name: word.slice(0, at), dir: word.slice(at + 1)} : {name: word, dir: word};
});
const worker = (dir) => path.join(dir, 'service-worker.js');
if (!builds.length || builds.some((b) => !fs.existsSync(worker(b.dir)))) {
  console.error('usage: web_size.mjs NAME=WEB_DIR...   (a built page, with its service-worker.js)');
  process.exit(2);
}

// The files the worker fetches when it is installed, by their names in its FILES list.
function visited(dir) {
  const text = fs.readFileSync(worker(dir), 'utf8');
  const list = /const FILES = \[([^\]]*)\]/.exec(text);
  const page = /const PAGE = '([^']+)'/.exec(text);
  const names = list ? [...list[1].matchAll(/'([\w.-]+)['?]/g)].map((m) => m[1]) : [];
  return [...(page ? [page[1]] : []), ...names, 'service-worker.js'];
}

const sizes = (file) => {
  const bytes = fs.readFileSync(file);
  return {
    raw: bytes.length,
    gzip: zlib.gzipSync(bytes, {level: 9}).length,
    brotli: zlib.brotliCompressSync(bytes, {
      params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    }).length,
  };
};

const kb = (n) => (n / 1000).toFixed(1).padStart(7);
const names = [...new Set(builds.flatMap((b) => visited(b.dir)))];
const totals = builds.map(() => ({raw: 0, gzip: 0, brotli: 0}));
console.log(
  'web_size: KB (1000 bytes) raw / gzip -9 / brotli 11 of what a first visit fetches\n' +
    ''.padEnd(22) +
    builds.map((b) => b.name.padStart(27)).join(''),
);
for (const name of names) {
  const row = builds.map((b, i) => {
    const file = path.join(b.dir, name);
    if (!fs.existsSync(file)) return '-'.padStart(27);
    const s = sizes(file);
    for (const k of Object.keys(s)) totals[i][k] += s[k];
    return `${kb(s.raw)} /${kb(s.gzip)} /${kb(s.brotli)}`;
  });
  console.log(name.padEnd(22) + row.join(''));
}
console.log(
  'all'.padEnd(22) + totals.map((t) => `${kb(t.raw)} /${kb(t.gzip)} /${kb(t.brotli)}`).join(''),
);
