// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a report page written by ktotam --report in headless Chromium, with every request
// that would leave the file refused, and checks what it draws: for each of the five modes a
// keyboard heatmap with a cell for every character of the mode and none for any other, the
// cells of played characters coloured by error rate, then by reaction time, and the charts,
// whatever keys the journal holds (none runs as a script).
//
//   report_in_browser.mjs --page FILE.html --chromium PATH [--screenshot PNG] [--phone PNG] [--english FILE.html]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {launchChromium, readArgs, reportChecks} from './browser.mjs';
import {checkPhone, checkProgress} from './progress_check.mjs';

const args = readArgs(
  ['page', 'chromium'],
  'report_in_browser.mjs --page FILE.html --chromium PATH [--screenshot PNG] [--phone PNG] [--english FILE.html]',
);

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'ktotam-report-'));
const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
}

const browser = await launchChromium(args.chromium, scratch, {width: 1240, height: 1500});
let status = 0;
try {
  const page = await browser.newPage();
  const errors = [],
    refused = [];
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

  await checkProgress(page, check);
  // The journal's hostile keys are shown as text: none of them ran as a script.
  check((await page.evaluate(() => window.hostile)) === undefined, 'a journal key ran as a script');
  check(errors.length === 0, 'errors on the page: ' + errors.join('; '));
  check(refused.length === 0, 'the page asked the network for ' + refused.join(', '));
  if (args.screenshot) await page.screenshot({path: args.screenshot, fullPage: true});
  // On paper: one A4 page.
  const pdf = Buffer.from(await page.pdf({format: 'A4', preferCSSPageSize: true}));
  const sheets = (pdf.toString('latin1').match(/\/Type\s*\/Page[^s]/g) || []).length;
  check(sheets === 1, `the report prints on ${sheets} A4 pages`);
  await checkPhone(page, check, '.ktotam-progress', args.phone);
  // The words of the page, in its language alone: the Russian page's headings, column heads,
  // legend and sentences hold no Latin word, the English page's no Cyrillic one (the
  // journal's own characters aside, which the sentences name).
  const words = () =>
    [...document.querySelectorAll('h2, h3, figcaption, th, .legend, .trend td:first-child')]
      .map((e) => e.textContent)
      .join(' | ');
  const russian = await page.evaluate(words);
  check(!/[A-Za-z]/.test(russian), `Latin words on the Russian page: ${russian}`);
  if (args.english) {
    await page.goto('file://' + path.resolve(args.english), {waitUntil: 'load'});
    const english = await page.evaluate(words);
    check(!/[А-Яа-яЁё]/.test(english), `Cyrillic words on the English page: ${english}`);
    const opening = await page.evaluate(() => document.querySelector('.sentences').textContent);
    check(/^(This week|No games this week)/.test(opening), `the English page opens "${opening}"`);
  }
  status = await reportChecks(
    page,
    failures,
    scratch,
    'report: every mode has a cell for each of its characters',
  );
} finally {
  await browser.close();
  if (status === 0) fs.rmSync(scratch, {recursive: true, force: true});
}
process.exit(status);
