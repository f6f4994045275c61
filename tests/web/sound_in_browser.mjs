// SPDX-License-Identifier: GPL-3.0-or-later
// The page's sound in headless Chromium, which lets a page make sound only after a key or a
// click (--autoplay-policy=user-gesture-required). «Звук» and «Голос» are chosen and the page
// opened again: both are remembered, and only now is the sound file fetched. After the first
// key the page's AudioContext runs, and a visitor's arrival at the door (the screen reader's
// log says so) starts its sounds, the knock at once and the character's name after it. Then
// the same game where the browser refuses sound (the AudioContext cannot be made) and where it
// has none at all: the game plays to a visitor at the door and nothing reaches the console.
// The page is watched from here: the audio calls are wrapped before the page's scripts run.
//
//   sound_in_browser.mjs --web DIR --chromium PATH
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {launchChromium, readArgs, reportChecks, serveFolder, sleep, waitFor} from './browser.mjs';

const args = readArgs(['web', 'chromium'], 'sound_in_browser.mjs --web DIR --chromium PATH');
const server = await serveFolder(args.web);
const url = `http://127.0.0.1:${server.address().port}/`;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'ktotam-sound-'));
const failures = [];
const check = (ok, what) => ok || failures.push(what);
const browser = await launchChromium(args.chromium, scratch, {width: 1000, height: 800}, [
  '--autoplay-policy=user-gesture-required',
]);

// Runs in the page before its own scripts: the audio the browser gives (as it is, refused, or
// none), every context made and every sound started, and the log's lines as they come.
function watch(audio) {
  const heard = {contexts: [], starts: [], lines: []};
  window.heard = heard;
  if (audio === 'refused') {
    window.AudioContext = function () {
      throw new DOMException('The page may not make sound', 'NotAllowedError');
    };
  } else if (audio === 'none') {
    window.AudioContext = undefined;
    window.webkitAudioContext = undefined;
  } else {
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(...a) {
        super(...a);
        heard.contexts.push(this);
      }
    };
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (when, ...rest) {
      heard.starts.push({
        at: performance.now(),
        ahead: (when || 0) - this.context.currentTime,
        length: this.buffer ? this.buffer.length : 0,
      });
      return start.call(this, when, ...rest);
    };
  }
  document.addEventListener('DOMContentLoaded', () => {
    const log = document.getElementById('spoken');
    new MutationObserver(() => {
      const last = log.lastElementChild;
      if (last) heard.lines.push({at: performance.now(), text: last.textContent});
    }).observe(log, {childList: true, subtree: true, characterData: true});
  });
}

async function openPage(audio) {
  const page = await browser.newPage();
  const said = {errors: [], fetched: []};
  page.on('console', (m) => m.type() === 'error' && said.errors.push(m.text()));
  page.on('pageerror', (e) => said.errors.push(e.message));
  page.on('request', (r) => said.fetched.push(new URL(r.url()).pathname));
  await page.evaluateOnNewDocument(watch, audio);
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => window.KtotamPanel && window.KtotamPanel.module, {
    timeout: 30000,
  });
  return {page, said};
}

const lastLine = (page) =>
  page.evaluate(() => {
    const last = document.querySelector('#spoken > :last-child');
    return last ? last.textContent : '';
  });

// Presses key until the log's last line holds want: a page or a menu takes keys only once it
// waits for them.
async function pressUntil(page, key, want) {
  await waitFor(want, 30000, async () => {
    await page.keyboard.press(key);
    for (let i = 0; i < 20; ++i, await sleep(100))
      if ((await lastLine(page)).includes(want)) return true;
  });
}

// From the first title page to the first visitor at the door of a game of small Russian
// letters; the log's line of that moment.
async function playToTheDoor(page) {
  await page.focus('#canvas');
  for (const want of ['СЧЕТ', 'КЛАВИШИ', '1. Русские буквы']) await pressUntil(page, 'Enter', want);
  await pressUntil(page, '1', '1. Только строчные');
  await page.keyboard.press('1');
  return waitFor('a visitor at the door', 60000, () =>
    page.evaluate(() => window.heard.lines.find((l) => l.text.startsWith('У двери'))),
  );
}

let status = 0;
try {
  // Chosen, then remembered; the sound file is fetched only once one of them is chosen.
  let {page, said} = await openPage('as is');
  check(
    await page.evaluate(() =>
      ['sound', 'voice'].every((id) => !document.getElementById(id).checked),
    ),
    'a new page has the sound or the voice on',
  );
  check(!said.fetched.some((f) => f.endsWith('/ktotam.snd')), 'a silent page fetched the sounds');
  await page.click('#sound');
  await page.click('#voice');
  await page.close();
  ({page, said} = await openPage('as is'));
  check(
    await page.evaluate(() =>
      ['sound', 'voice'].every((id) => document.getElementById(id).checked),
    ),
    'the sound and the voice are not remembered',
  );
  check(
    said.fetched.some((f) => f.endsWith('/ktotam.snd')),
    'the sound file was not fetched',
  );
  check(
    await page.evaluate(() => window.heard.contexts.length === 0),
    'an AudioContext was made before any key',
  );

  const door = await playToTheDoor(page);
  const running = await waitFor('a running AudioContext', 5000, () =>
    page.evaluate(() => window.heard.contexts.some((c) => c.state === 'running')),
  ).catch(() => false);
  check(running, 'no AudioContext runs after the first key');
  // The sounds of the arrival: started with the log's line of it (the picture of the visitor
  // at the door and the sounds of that moment come from one event), the knock at once and the
  // name scheduled after it.
  await sleep(1000);
  const starts = await page.evaluate(() => window.heard.starts);
  const atDoor = starts.filter((s) => Math.abs(s.at - door.at) < 500);
  check(
    atDoor.some((s) => s.ahead <= 0.05 && s.length > 0),
    `nothing starts as «${door.text}» is shown: ${JSON.stringify(starts)}`,
  );
  check(
    atDoor.some((s) => s.ahead > 0.3 && s.length > 0),
    `no name is scheduled after the knock at «${door.text}»: ${JSON.stringify(starts)}`,
  );
  check(said.errors.length === 0, 'errors on the page: ' + said.errors.join('; '));

  // No sound for the page: the game plays all the same, without a word on the console.
  for (const audio of ['refused', 'none']) {
    if (!page.isClosed()) await page.close();
    ({page, said} = await openPage(audio));
    const line = await playToTheDoor(page).catch((error) => ({text: error.message}));
    check(line.text.startsWith('У двери'), `sound ${audio}: ${line.text}`);
    check(said.errors.length === 0, `sound ${audio}: errors: ` + said.errors.join('; '));
  }
  status = await reportChecks(
    page,
    failures,
    scratch,
    'sound: remembered, fetched when chosen, started by the first key, heard at the door; silent where refused',
  );
} finally {
  await browser.close();
  server.close();
  if (status === 0) fs.rmSync(scratch, {recursive: true, force: true});
}
process.exit(status);
