// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a report page written by ktotam --report in headless Chromium, with every request
// that would leave the file refused, and checks what it draws: for each of the five modes a
// keyboard heatmap with a cell for every character of the mode and none for any other, the
// cells of played characters coloured by error rate, then by reaction time, and the charts.
//
//   report_in_browser.mjs --page FILE.html --chromium PATH [--screenshot PNG]
import puppeteer from 'puppeteer-core';

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] =
    process.argv[i + 1];
if (!args.page || !args.chromium) {
  console.error('usage: report_in_browser.mjs --page FILE.html --chromium PATH [--screenshot PNG]');
  process.exit(2);
}

// The characters of the five modes, as a child meets them.
const RUSSIAN = 'абвгдежзийклмнопрстуфхцчшщъыьэюя';
const LATIN = 'abcdefghijklmnopqrstuvwxyz';
const MODES = {
  1: [...RUSSIAN],
  2: [...LATIN],
  3: [...'!"#$%&\'()*+,-./0123456789:;<=>?@[\\]^_`{|}~'],
  4: [...RUSSIAN.toUpperCase(), ...RUSSIAN],
  5: [...LATIN.toUpperCase(), ...LATIN],
};

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'ktotam-report-'));
const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
}

const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync',
               `--user-data-dir=${path.join(scratch, 'profile')}`];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
const browser = await puppeteer.launch({executablePath: args.chromium, headless: true, args: flags,
                                        defaultViewport: {width: 1240, height: 1500}});
let status = 0;
try {
  const page = await browser.newPage();
  const errors = [], refused = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    if (url.startsWith('file:') || url.startsWith('data:')) {
      request.continue();
    } else {
      refused.push(url);
      request.abort();
    }
  });
  await page.goto('file://' + path.resolve(args.page), {waitUntil: 'load'});
  await page.waitForSelector('.boards svg.keyboard', {timeout: 10000});

  for (const mode of [1, 2, 3, 4, 5]) {
    const cells = await page.evaluate((m) => {
      const select = document.querySelector('.mode-select');
      select.value = String(m);
      select.dispatchEvent(new Event('change'));
      const by = document.querySelector('.by-select');
      by.value = 'error';
      by.dispatchEvent(new Event('change'));
      const out = {};
      for (const cell of document.querySelectorAll('.boards .cell'))
        out[cell.getAttribute('data-char')] = cell.getAttribute('fill');
      return out;
    }, mode);
    const got = Object.keys(cells).sort(), want = [...MODES[mode]].sort();
    check(JSON.stringify(got) === JSON.stringify(want),
          `mode ${mode}: cells for ${got.join('')}, not ${want.join('')}`);
    if (mode === 1) {
      // ш: half its tries wrong, yellow to red; а: never wrong, green; я: never played, grey.
      const hue = (fill) => Number((/hsl\((\d+)/.exec(fill) || [])[1]);
      check(hue(cells['ш']) <= 60, `ш is not yellow to red by error rate: ${cells['ш']}`);
      check(hue(cells['а']) > 100, `а is not green by error rate: ${cells['а']}`);
      check(cells['я'] === '#d8d8d8', `я, never played, is not grey: ${cells['я']}`);
      const byTime = await page.evaluate(() => {
        const by = document.querySelector('.by-select');
        by.value = 'time';
        by.dispatchEvent(new Event('change'));
        const fill = (c) => document.querySelector(`.boards .cell[data-char="${c}"]`).getAttribute('fill');
        return {slow: fill('ы'), fast: fill('а')};
      });
      check(hue(byTime.slow) < hue(byTime.fast), `by time ы is not warmer than а: ${JSON.stringify(byTime)}`);
    }
  }
  // Back to the first mode by error rate, as the page opens, for the picture.
  await page.evaluate(() => {
    const select = document.querySelector('.mode-select');
    select.value = '1';
    select.dispatchEvent(new Event('change'));
    const by = document.querySelector('.by-select');
    by.value = 'error';
    by.dispatchEvent(new Event('change'));
  });
  const lines = await page.evaluate(() => document.querySelectorAll('.chart polyline').length);
  check(lines >= 6, `the charts hold ${lines} lines, not one per mode played in each`);
  const confusion = await page.evaluate(() => document.querySelector('.confusions').textContent);
  check(confusion.includes('ш → щ'), 'no confusion ш → щ');
  const skipped = await page.evaluate(() => (document.querySelector('.skipped') || {}).textContent || '');
  // The fixture's damaged line and its last line, cut short (the page is in Russian).
  check(skipped.includes('повреждённых 1') && skipped.includes('оборванных 1'),
        `the lines passed over are not told: "${skipped}"`);
  check(errors.length === 0, 'errors on the page: ' + errors.join('; '));
  check(refused.length === 0, 'the page asked the network for ' + refused.join(', '));
  if (args.screenshot) await page.screenshot({path: args.screenshot, fullPage: true});
  if (failures.length) {
    for (const f of failures) console.error('FAIL: ' + f);
    await page.screenshot({path: path.join(scratch, 'failure.png'), fullPage: true});
    console.error('the page: ' + path.join(scratch, 'failure.png'));
    status = 1;
  } else {
    console.log('report: every mode has a cell for each of its characters');
  }
} finally {
  await browser.close();
  if (status === 0) fs.rmSync(scratch, {recursive: true, force: true});
}
process.exit(status);
