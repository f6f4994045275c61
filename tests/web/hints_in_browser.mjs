// SPDX-License-Identifier: GPL-3.0-or-later
// The helpers on the page in headless Chromium: the boxes «Подсказки» and «только после
// ошибки» are remembered by the browser and start the next game with --hints or
// --hints=mistakes; the canvas then has the keyboard strip's rows under the picture, shown whole
// at one whole-number scale on a 1366x768 laptop and on a phone.
//
//   hints_in_browser.mjs --web DIR --chromium PATH [--screenshots DIR]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {launchChromium, readArgs, reportChecks, serveFolder} from './browser.mjs';

const args = readArgs(
  ['web', 'chromium'],
  'hints_in_browser.mjs --web DIR --chromium PATH [--screenshots DIR]',
);
const server = await serveFolder(args.web);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'ktotam-hints-'));
const failures = [];
const check = (ok, what) => ok || failures.push(what);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const browser = await launchChromium(args.chromium, scratch, {width: 1366, height: 768});
let status = 0;
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const open = async () => {
    await page.goto(`http://127.0.0.1:${server.address().port}/`, {waitUntil: 'load'});
    await page.waitForFunction(() => window.KtotamPanel && window.KtotamPanel.module, {
      timeout: 30000,
    });
  };
  const boxes = () =>
    page.evaluate(() => {
      const h = document.getElementById('hints');
      const m = document.getElementById('hints-mistakes');
      return {hints: h.checked, mistakes: m.checked};
    });
  const canvasRows = () => page.evaluate(() => document.getElementById('canvas').height);

  await open();
  let b = await boxes();
  check(!b.hints && !b.mistakes, 'the helpers are off on a first visit');
  check((await canvasRows()) === 200, 'a game without the helpers has a strip');
  // The second box alone ticks the first: the keyboard after a mistake is one of the helpers.
  await page.click('#hints-mistakes');
  b = await boxes();
  check(b.hints && b.mistakes, 'the second box does not tick the first: ' + JSON.stringify(b));
  await open();
  b = await boxes();
  check(b.hints && b.mistakes, 'the boxes are not remembered: ' + JSON.stringify(b));
  await page.click('#hints-mistakes');
  await open();
  b = await boxes();
  check(b.hints && !b.mistakes, 'the second box is not remembered off: ' + JSON.stringify(b));

  // A game with the helpers: the strip's rows under the picture from the first picture on.
  await page.waitForFunction(() => document.getElementById('canvas').height === 240, {
    timeout: 20000,
  });
  await page.focus('#canvas');
  // The title's pages, then Latin letters, lower case only; the pages take their time.
  for (const key of ['Enter', 'Enter', 'Enter', 'Enter', '2', '1']) {
    await sleep(4500);
    await page.keyboard.press(key);
  }
  await sleep(7000);
  const shown = async (what) => {
    const r = await page.evaluate(() => {
      const c = document.getElementById('canvas').getBoundingClientRect();
      return {
        w: c.width * devicePixelRatio,
        h: c.height * devicePixelRatio,
        bottom: c.bottom,
        right: c.right,
        vw: innerWidth,
        vh: innerHeight,
      };
    });
    const scale = r.w / 320;
    check(
      Number.isInteger(scale) && r.h === 240 * scale,
      `${what}: the canvas is ${r.w}x${r.h} device pixels, not 320x240 at one whole scale`,
    );
    check(r.bottom <= r.vh + 0.5 && r.right <= r.vw + 0.5, `${what}: the strip is cut off`);
  };
  await shown('at 1366x768');
  if (args.screenshots)
    await page.screenshot({path: path.join(args.screenshots, 'web-hints-1366x768.png')});
  await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3});
  await sleep(500);
  await shown('at 390x844');
  if (args.screenshots)
    await page.screenshot({path: path.join(args.screenshots, 'web-hints-390x844.png')});

  // Off again: the next game is the game as it always was.
  await page.setViewport({width: 1366, height: 768});
  // The first box unticked unticks the second.
  await page.click('#hints');
  await open();
  b = await boxes();
  check(!b.hints && !b.mistakes, 'the helpers are not remembered off');
  await sleep(3000);
  check((await canvasRows()) === 200, 'the strip stays after the helpers are turned off');
  check(errors.length === 0, 'errors on the page: ' + errors.join('; '));
  status = await reportChecks(
    page,
    failures,
    scratch,
    'hints: the boxes remembered, the strip whole',
  );
} finally {
  await browser.close();
  server.close();
  if (status === 0) fs.rmSync(scratch, {recursive: true, force: true});
}
process.exit(status);
