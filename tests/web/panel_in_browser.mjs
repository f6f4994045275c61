// SPDX-License-Identifier: GPL-3.0-or-later
// The web page's «Успехи» panel in headless Chromium: a known journal put into the browser's
// record folder while the game runs, the button pressed, and the same checks as the report
// page's (progress_check.mjs); the practice switch starts the next game with --practice.
//
//   panel_in_browser.mjs --web DIR --fixture FILE --chromium PATH [--screenshot PNG] [--phone PNG]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {launchChromium, readArgs, reportChecks, serveFolder} from './browser.mjs';
import {checkPhone, checkProgress} from './progress_check.mjs';

const args = readArgs(
  ['web', 'fixture', 'chromium'],
  'panel_in_browser.mjs --web DIR --fixture FILE --chromium PATH [--screenshot PNG] [--phone PNG]',
);
const server = await serveFolder(args.web);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'ktotam-panel-'));
const failures = [];
const check = (ok, what) => ok || failures.push(what);
const browser = await launchChromium(args.chromium, scratch, {width: 1240, height: 1400});
let status = 0;
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/`, {waitUntil: 'load'});
  await page.waitForFunction(() => window.KtotamPanel && window.KtotamPanel.module, {
    timeout: 30000,
  });

  // Before any game: the panel says so.
  await page.click('#progress-button');
  const empty = await page.evaluate(
    () => document.querySelector('#progress-panel .none').textContent,
  );
  check(empty.includes('нет игр'), `an empty journal shows "${empty}"`);
  await page.click('#progress-button');
  check(
    await page.evaluate(() => document.getElementById('progress-panel').hidden),
    'the button does not hide the panel',
  );

  // The known journal, its last line cut short, where the game keeps it.
  const text = fs.readFileSync(args.fixture, 'utf8').replace(/\n$/, '');
  await page.evaluate(
    (t) => window.KtotamPanel.module.FS.writeFile('/records/ktotam-journal.jsonl', t),
    text,
  );
  await page.click('#progress-button');
  await page.waitForSelector('#progress-panel .boards svg.keyboard', {timeout: 10000});
  await checkProgress(page, check);
  if (args.screenshot) await page.screenshot({path: args.screenshot, fullPage: true});
  await checkPhone(page, check, '#progress-panel', args.phone);
  await page.setViewport({width: 1240, height: 1400});

  // «Кто играет?»: the name is remembered, the next page's game is kept under it, and the
  // panel then shows that player's games alone.
  await page.evaluate(() => {
    const player = document.getElementById('player');
    player.value = 'Маша';
    player.dispatchEvent(new Event('change'));
  });
  await page.reload({waitUntil: 'load'});
  await page.waitForFunction(() => window.KtotamPanel && window.KtotamPanel.module, {
    timeout: 30000,
  });
  check(
    (await page.evaluate(() => document.getElementById('player').value)) === 'Маша',
    "the player's name is not remembered",
  );
  const first = text.split('\n')[0];
  const hers = first.replace('{"version":1,', '{"version":1,"player":"Маша",');
  const his = first.replace('{"version":1,', '{"version":1,"player":"Петя",');
  await page.evaluate(
    (t) => window.KtotamPanel.module.FS.writeFile('/records/ktotam-journal.jsonl', t),
    [text, hers, hers, his].join('\n') + '\n',
  );
  await page.click('#progress-button');
  const shown = await page.evaluate(() =>
    [...document.querySelectorAll('#progress-panel section.player')].map((s) => [
      s.getAttribute('data-player'),
      s.querySelector('.totals td:nth-child(2)').textContent,
    ]),
  );
  check(
    JSON.stringify(shown) === JSON.stringify([['Маша', '2']]),
    `the chosen player's panel shows ${JSON.stringify(shown)}, not Маша's 2 games alone`,
  );
  check(errors.length === 0, 'errors on the page: ' + errors.join('; '));
  status = await reportChecks(
    page,
    failures,
    scratch,
    'panel: every mode has a cell for each of its characters',
  );
} finally {
  await browser.close();
  server.close();
  if (status === 0) fs.rmSync(scratch, {recursive: true, force: true});
}
process.exit(status);
