// SPDX-License-Identifier: GPL-3.0-or-later
// The web page's «Успехи» panel in headless Chromium: a known journal put into the browser's
// record folder while the game runs, the button pressed, and the same checks as the report
// page's (progress_check.mjs); the practice switch starts the next game with --practice.
//
//   panel_in_browser.mjs --web DIR --fixture FILE --chromium PATH [--screenshot PNG]
import puppeteer from 'puppeteer-core';

import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import {checkProgress} from './progress_check.mjs';

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] =
    process.argv[i + 1];
if (!args.web || !args.fixture || !args.chromium) {
  console.error('usage: panel_in_browser.mjs --web DIR --fixture FILE --chromium PATH [--screenshot PNG]');
  process.exit(2);
}

const TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
               '.wasm': 'application/wasm'};
const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') ||
               'index.html';
  const file = path.join(args.web, path.normalize(name));
  fs.readFile(file, (error, data) => {
    if (error || !file.startsWith(path.resolve(args.web))) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
    response.end(data);
  });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'ktotam-panel-'));
const failures = [];
const check = (ok, what) => ok || failures.push(what);
const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync',
               `--user-data-dir=${path.join(scratch, 'profile')}`];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
const browser = await puppeteer.launch({executablePath: args.chromium, headless: true, args: flags,
                                        defaultViewport: {width: 1240, height: 1400}});
let status = 0;
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/`, {waitUntil: 'load'});
  await page.waitForFunction(() => window.KtotamPanel && window.KtotamPanel.module, {timeout: 30000});

  // Before any game: the panel says so.
  await page.click('#progress-button');
  const empty = await page.evaluate(() => document.querySelector('#progress-panel .none').textContent);
  check(empty.includes('нет игр'), `an empty journal shows "${empty}"`);
  await page.click('#progress-button');
  check(await page.evaluate(() => document.getElementById('progress-panel').hidden), 'the button does not hide the panel');

  // The known journal, its last line cut short, where the game keeps it.
  const text = fs.readFileSync(args.fixture, 'utf8').replace(/\n$/, '');
  await page.evaluate((t) => window.KtotamPanel.module.FS.writeFile('/records/ktotam-journal.jsonl', t), text);
  await page.click('#progress-button');
  await page.waitForSelector('#progress-panel .boards svg.keyboard', {timeout: 10000});
  await checkProgress(page, check);
  check(errors.length === 0, 'errors on the page: ' + errors.join('; '));
  if (args.screenshot) await page.screenshot({path: args.screenshot, fullPage: true});
  if (failures.length) {
    for (const f of failures) console.error('FAIL: ' + f);
    await page.screenshot({path: path.join(scratch, 'failure.png'), fullPage: true});
    console.error('the page: ' + path.join(scratch, 'failure.png'));
    status = 1;
  } else {
    console.log('panel: every mode has a cell for each of its characters');
  }
} finally {
  await browser.close();
  server.close();
  if (status === 0) fs.rmSync(scratch, {recursive: true, force: true});
}
process.exit(status);
