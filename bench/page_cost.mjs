// SPDX-License-Identifier: GPL-3.0-or-later
// What the page costs the browser's main thread, measured from outside in headless Chromium:
// the game waiting on its first title page and a game of symbols with visitors walking and two
// keys a second typed (keys that miss, as bench/window_bench.sh types them), each
// beside a page with no script in the same rounds, by Chromium's own count (TaskDuration: the
// main thread's busy time; ScriptDuration: the scripts' share of it). It also gives the time
// from the start of the visit to the first picture on the canvas and to the title page
// standing still, and how many pictures and timers the page makes a second.
//
//   node bench/page_cost.mjs --chromium PATH [--rounds 5] [--span 10] [--size 960x720]
//                            [--one-line] NAME=WEB_DIR...
//
// Each NAME=WEB_DIR is a built page's folder (build-web/web, say); several are measured in
// the same rounds, interleaved, so a change shows against its start in one run. With
// --one-line every figure of every round is printed as "NAME STATE FIGURE VALUE" lines (for
// bench/window_bench.sh); otherwise the table of median [min..max] over the rounds. A report to
// read, not a test. Status 0, or 2 for a bad command line.
import {launchChromium, serveFolder} from '../tests/web/browser.mjs';

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const args = {rounds: '5', span: '10', size: '960x720'};
const pages = [];
for (let i = 2; i < process.argv.length; ++i) {
  const word = process.argv[i];
  if (word === '--one-line') args['one-line'] = true;
  else if (word.startsWith('--') && i + 1 < process.argv.length)
    args[word.slice(2)] = process.argv[++i];
  else if (/^[^=]+=./.test(word))
    pages.push({name: word.split('=')[0], dir: word.slice(word.indexOf('=') + 1)});
  else pages.length = 0;
}
const [width, height] = (args.size.match(/^(\d+)x(\d+)$/) || []).slice(1).map(Number);
if (!args.chromium || !pages.length || !width || pages.some((p) => !fs.existsSync(p.dir))) {
  console.error(
    'usage: page_cost.mjs --chromium PATH [--rounds N] [--span S] [--size WxH] [--one-line] NAME=WEB_DIR...',
  );
  process.exit(2);
}
const rounds = Number(args.rounds),
  spanMs = Number(args.span) * 1000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'page-cost-'));
const browser = await launchChromium(args.chromium, scratch, {width, height});
const STATIC = '<!doctype html><html><body><p>Кто там?</p></body></html>';

// Counts the pictures handed to the canvas and the timers set, and when the first picture and
// the last one came (performance.now(), from the start of the visit).
function counters() {
  window.pictures = 0;
  window.timers = 0;
  window.firstPictureMs = -1;
  window.lastPictureMs = -1;
  const setTimer = window.setTimeout;
  window.setTimeout = function (...timer) {
    ++window.timers;
    return setTimer.apply(this, timer);
  };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...picture) {
    const now = performance.now();
    if (window.firstPictureMs < 0) window.firstPictureMs = now;
    window.lastPictureMs = now;
    ++window.pictures;
    return put.apply(this, picture);
  };
}

// Waits until no picture has come for stillMs (at most limitMs); the time of the last one.
async function still(page, stillMs, limitMs) {
  const end = Date.now() + limitMs;
  let before = await page.evaluate(() => window.pictures);
  while (Date.now() < end) {
    await sleep(stillMs);
    const now = await page.evaluate(() => window.pictures);
    if (now === before && now > 0) break;
    before = now;
  }
  return page.evaluate(() => window.lastPictureMs);
}

// Keys typed two a second until the promise given ends, as bench/window_bench.sh types them
// into the window's game: keys that miss, which the game counts and goes on.
async function typeKeys(page, until) {
  const keys = 'etaoinsrhl';
  let done = false;
  until.then(() => (done = true));
  for (let i = 0; !done; ++i) {
    await page.keyboard.press('Key' + keys[i % keys.length].toUpperCase());
    await sleep(500);
  }
}

// The main thread's busy share and the scripts' (percent of a core), and the pictures and
// timers a second, over the next span (with keys typed, when typing).
async function span(page, typing = false) {
  const count = () => page.evaluate(() => [window.pictures || 0, window.timers || 0]);
  const a = await page.metrics(),
    ca = await count();
  const spanEnd = sleep(spanMs);
  const typed = typing ? typeKeys(page, spanEnd) : null;
  await spanEnd;
  const b = await page.metrics(),
    cb = await count();
  await typed;
  const s = b.Timestamp - a.Timestamp;
  return {
    task_pct: ((b.TaskDuration - a.TaskDuration) / s) * 100,
    script_pct: ((b.ScriptDuration - a.ScriptDuration) / s) * 100,
    pictures_per_s: (cb[0] - ca[0]) / s,
    timers_per_s: (cb[1] - ca[1]) / s,
  };
}

// One visit of a page: the figures of its states.
async function visit(dir) {
  const server = await serveFolder(dir);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(counters);
  const figures = {};
  try {
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
    await page.waitForFunction(() => window.pictures > 0, {timeout: 60000});
    const settled = await still(page, 1000, 30000);
    figures.start = {
      first_picture_ms: await page.evaluate(() => window.firstPictureMs),
      title_still_ms: settled,
    };
    figures.title = await span(page);
    await page.focus('#canvas');
    for (let i = 0; i < 3; ++i) {
      await page.keyboard.press('Enter');
      await sleep(300);
      await still(page, 700, 15000);
    }
    await page.keyboard.press('Digit3');
    await sleep(4000);
    figures.game = await span(page, true);
  } finally {
    await page.close();
    await context.close();
    server.close();
  }
  return figures;
}

async function staticVisit() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setContent(STATIC);
  await sleep(1000);
  const figures = {title: await span(page)};
  await page.close();
  await context.close();
  return figures;
}

const results = []; // [name, state, figure, value]
const load = () => fs.readFileSync('/proc/loadavg', 'utf8').split(' ')[0];
const loads = [];
for (let r = 0; r < rounds; ++r) {
  loads.push(Number(load()));
  const runs = [['static', staticVisit], ...pages.map((p) => [p.name, () => visit(p.dir)])];
  for (const [name, run] of runs) {
    const figures = await run();
    for (const [state, values] of Object.entries(figures))
      for (const [figure, value] of Object.entries(values)) {
        results.push([name, state, figure, value]);
        if (args['one-line']) console.log(`${name} ${state} ${figure} ${value.toFixed(3)}`);
      }
  }
}
await browser.close();
fs.rmSync(scratch, {recursive: true, force: true});

if (!args['one-line']) {
  const median = (v) => {
    const s = [...v].sort((x, y) => x - y);
    return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
  };
  const shown = (v, digits) =>
    `${median(v).toFixed(digits)} [${Math.min(...v).toFixed(digits)}..${Math.max(...v).toFixed(digits)}]`;
  console.log(
    `page_cost: ${rounds} rounds of ${args.span} s at ${args.size}, load average ${loads.join(' ')} ` +
      `(${os.cpus().length} cores); median [min..max]`,
  );
  const keys = [...new Set(results.map(([n, s, f]) => `${n}\t${s}\t${f}`))];
  for (const key of keys) {
    const [n, s, f] = key.split('\t');
    const values = results.filter((x) => x[0] === n && x[1] === s && x[2] === f).map((x) => x[3]);
    console.log(
      `  ${n.padEnd(10)} ${s.padEnd(6)} ${f.padEnd(16)} ${shown(values, f.endsWith('ms') ? 0 : 3)}`,
    );
  }
}
