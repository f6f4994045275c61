// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser tests share: their named arguments, headless Chromium started in a scratch
// profile, a small server of one folder, waiting for what a page shows, and the end of a run
// of checks.
import puppeteer from 'puppeteer-core';

import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

export const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Calls test every 100 ms until it gives something true, which it returns; throws, naming
// what was waited for, after timeoutMs.
export async function waitFor(what, timeoutMs, test) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const result = await test();
    if (result) return result;
    if (Date.now() > deadline) throw new Error('timed out waiting for ' + what);
    await sleep(100);
  }
}

// `--name value` pairs; exits with the usage line when one of the required names is missing.
export function readArgs(required, usage) {
  const args = {};
  for (let i = 2; i + 1 < process.argv.length; i += 2)
    args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
  if (required.some((name) => !args[name])) {
    console.error('usage: ' + usage);
    process.exit(2);
  }
  return args;
}

// Headless Chromium with its profile in the scratch folder, without the sandbox only as root
// (where Chromium refuses to start with it), and nothing of its own reaching the network.
export function launchChromium(executable, scratch, viewport, moreFlags = []) {
  const flags = [
    '--headless',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    ...moreFlags,
    `--user-data-dir=${path.join(scratch, 'profile')}`,
  ];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: executable,
    headless: true,
    args: flags,
    defaultViewport: viewport,
  });
}

// Serves the folder's files on a free port of 127.0.0.1, nothing outside it.
export async function serveFolder(dir) {
  const root = path.resolve(dir);
  const server = http.createServer((request, response) => {
    const name =
      decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') ||
      'index.html';
    const file = path.join(root, path.normalize(name));
    fs.readFile(file, (error, data) => {
      if (error || !file.startsWith(root + path.sep)) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      });
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return server;
}

// Prints the failures with a picture of the page kept in the scratch folder, or the message
// when there were none; the run's exit status.
export async function reportChecks(page, failures, scratch, passed) {
  if (failures.length === 0) {
    console.log(passed);
    return 0;
  }
  for (const f of failures) console.error('FAIL: ' + f);
  await page.screenshot({path: path.join(scratch, 'failure.png'), fullPage: true});
  console.error('the page: ' + path.join(scratch, 'failure.png'));
  return 1;
}
