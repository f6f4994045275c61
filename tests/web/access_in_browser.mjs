// SPDX-License-Identifier: GPL-3.0-or-later
// The page for every hand, in headless Chromium:
//
//   - the keyboard: Tab from the top of the page reaches every visible control and comes back
//     to the canvas, each with a focus ring; Space ticks the practice box, Enter opens the
//     panel; Tab never reaches the game;
//   - axe-core finds nothing serious or critical on the title page, in a game, with the panel
//     open;
//   - the screen-reader log through a visit (menus, a visitor at the door and let in, the quit
//     dialog, the results): each screen's entry is the screen's own text, every line of it
//     standing on the canvas in the game's font, and a game's lines name the sign on the
//     canvas and the count let in;
//   - a phone (360x740 and 390x844, touch): the first tap on «Успехи» opens it, and nothing of
//     the panel lies outside the screen's width;
//   - 1920x1080: every row of the picture as tall as every other, measured in a screenshot;
//     1366x768: the picture as large as the whole screen allows (the title and the buttons
//     cost it no size step).
//
//   access_in_browser.mjs --web DIR --host DIR --fixture FILE --chromium PATH [--screenshots DIR]
//
// With --screenshots DIR, the whole page with the panel open on each phone is saved there
// (web-phone-panel-360x740.png, web-phone-panel-390x844.png).
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';

import {launchChromium, readArgs, serveFolder, sleep, waitFor} from './browser.mjs';

const args = readArgs(
  ['web', 'host', 'fixture', 'chromium'],
  'access_in_browser.mjs --web DIR --host DIR --fixture FILE --chromium PATH ' +
    '[--screenshots DIR]',
);
const axeSource = fs.readFileSync(
  createRequire(import.meta.url).resolve('axe-core/axe.min.js'),
  'utf8',
);
const font = JSON.parse(
  spawnSync(path.join(args.host, 'tools', 'glyph-table'), [], {
    encoding: 'utf8',
    maxBuffer: 1 << 24,
  }).stdout,
);
const journal = fs.readFileSync(args.fixture, 'utf8');
const server = await serveFolder(args.web);
const url = `http://127.0.0.1:${server.address().port}/`;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'ktotam-access-'));
const browser = await launchChromium(args.chromium, scratch, {width: 1100, height: 900});
const failures = [];
const check = (ok, what) => ok || failures.push(what);
const W = 320,
  H = 200;
let page = null;

async function openPage(viewport) {
  page = await browser.newPage();
  await page.setViewport(viewport);
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => window.KtotamPanel && window.KtotamPanel.module, {
    timeout: 30000,
  });
  return page;
}

// --- The canvas, read in the game's font ---------------------------------------------------

async function grab() {
  return Buffer.from(
    await page.evaluate(() => {
      const data = document
        .getElementById('canvas')
        .getContext('2d')
        .getImageData(0, 0, 320, 200).data;
      let s = '';
      for (let i = 0; i < data.length; i += 0x8000)
        s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      return btoa(s);
    }),
    'base64',
  );
}

const pixel = (rgba, x, y) =>
  (rgba[(y * W + x) * 4] << 16) | (rgba[(y * W + x) * 4 + 1] << 8) | rgba[(y * W + x) * 4 + 2];

// Whether the text stands at (x, y): every ink pixel of its glyphs in one colour, each glyph's
// cell holding some other colour.
function textAt(rgba, text, x, y) {
  let ink = -1;
  const chars = [...text];
  for (let i = 0; i < chars.length; ++i) {
    const glyph = font.glyphs[chars[i]];
    if (!glyph || x + 8 * i + 8 > W || y + 8 > H) return false;
    let other = false;
    for (let r = 0; r < 8; ++r)
      for (let b = 0; b < 8; ++b) {
        const p = pixel(rgba, x + 8 * i + b, y + r);
        if (glyph[r] & (0x80 >> b)) {
          if (ink === -1) ink = p;
          else if (p !== ink) return false;
        } else if (p !== ink) {
          other = true;
        }
      }
    if (!other) return false;
  }
  return ink >= 0;
}

function textOnCanvas(rgba, text) {
  for (let y = 0; y + 8 <= H; ++y)
    for (let x = 0; x + 8 <= W; ++x) if (textAt(rgba, text, x, y)) return true;
  return false;
}

// The character on the sign of the visitor at the door: an 8x8 cell of ink in a frame of one
// other colour, matched with the visitors' glyphs.
function doorSign(rgba) {
  const x = 91,
    y = 144,
    sign = pixel(rgba, x - 1, y - 1);
  const rows = [];
  for (let r = 0; r < 8; ++r) {
    let bits = 0;
    for (let b = 0; b < 8; ++b) if (pixel(rgba, x + b, y + r) !== sign) bits |= 0x80 >> b;
    rows.push(bits);
  }
  const found = font.visitors.find((v) => font.glyphs[v.char].every((g, r) => g === rows[r]));
  return found ? found.char : null;
}

// --- The screen reader's log ---------------------------------------------------------------

const lastSpoken = () =>
  page.evaluate(() => {
    const last = document.querySelector('#spoken > :last-child');
    return last ? last.textContent : '';
  });

// Waits for the log's last entry to hold want (a text, or a pattern it matches), then checks that every word of the entry
// stands on the canvas.
async function spokenScreen(what, want) {
  let t = '';
  const text = await waitFor(`«${want}» in the log (${what})`, 20000, async () => {
    t = await lastSpoken();
    return (typeof want === 'string' ? t.includes(want) : want.test(t)) && t;
  }).catch((error) => {
    throw new Error(`${error.message}; it says «${t}»`);
  });
  const rgba = await grab();
  for (const word of text.split(/\s+/))
    check(textOnCanvas(rgba, word), `${what}: «${word}» of the log is not on the canvas`);
  return text;
}

async function axe(what) {
  await page.addScriptTag({content: axeSource});
  const result = await page.evaluate(async () => {
    const r = await window.axe.run(document, {resultTypes: ['violations']});
    return r.violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
  check(result.length === 0, `axe on ${what}: ${result.join('; ')}`);
}

// --- The keyboard --------------------------------------------------------------------------

let status = 0;
try {
  await openPage({width: 1100, height: 900});
  await page.waitForFunction(() => document.documentElement.dataset.state === 'running');
  // From the top of the page: the focus on the title, before everything else.
  await page.evaluate(() => {
    const title = document.querySelector('h1');
    title.tabIndex = -1;
    title.focus();
    title.removeAttribute('tabindex');
  });
  const visible = await page.evaluate(() =>
    [...document.querySelectorAll('button, input, canvas[tabindex], a[href]')]
      .filter((e) => e.getClientRects().length && !e.closest('[hidden]'))
      .map((e) => e.id),
  );
  const reached = [];
  for (let i = 0; i < visible.length + 3; ++i) {
    await page.keyboard.press('Tab');
    const focus = await page.evaluate(() => {
      const e = document.activeElement;
      const style = getComputedStyle(e);
      return {id: e.id, ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0};
    });
    if (focus.id) check(focus.ring, `no focus ring on #${focus.id}`);
    if (reached.length && focus.id === reached[0]) break;
    reached.push(focus.id);
  }
  check(reached[0] === 'canvas', `the first Tab goes to #${reached[0]}, not the canvas`);
  for (const id of visible)
    check(reached.includes(id), `Tab never reaches #${id} (reached: ${reached.join(', ')})`);
  check(
    reached.length <= visible.length + 1,
    `Tab does not come back to the canvas: ${reached.join(', ')}`,
  );
  // Shift+Tab from the canvas leaves it too.
  await page.focus('#canvas');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  check(
    await page.evaluate(() => document.activeElement.id !== 'canvas'),
    'Shift+Tab stays on the canvas',
  );

  await page.focus('#practice');
  await page.keyboard.press('Space');
  check(
    await page.evaluate(
      () => document.getElementById('practice').checked && document.activeElement.id === 'practice',
    ),
    'Space on the practice box does not tick it',
  );
  await page.keyboard.press('Space');
  // Lessons from the next game on: the running game is told, no new start needed.
  await page.focus('#lessons');
  await page.keyboard.press('Space');
  await axe('the title page');
  await page.focus('#progress-button');
  await page.keyboard.press('Enter');
  check(
    await page.evaluate(() => !document.getElementById('progress-panel').hidden),
    'Enter on «Успехи» does not open it',
  );
  await axe('the page with the panel open');
  await page.keyboard.press('Enter');

  // --- A visit, heard through the log ------------------------------------------------------
  await page.focus('#canvas');
  // The title pages that wait for Enter, each read out whole as it comes up (a page takes
  // Enter once its figure has finished its gesture: Enter again until the next is read).
  await spokenScreen('the first waiting title page', 'КАК ИГРАТЬ\nК двери дома идут');
  for (const [what, want] of [
    ['the second waiting title page', 'СЧЕТ\nИгра считает:'],
    ['the third waiting title page', 'КЛАВИШИ\nBackspace'],
    ['the first menu', '1. Русские буквы'],
  ]) {
    await waitFor(what, 30000, async () => {
      await page.keyboard.press('Enter');
      for (let i = 0; i < 20; ++i, await sleep(100))
        if ((await lastSpoken()).includes(want)) return true;
    });
    await spokenScreen(what, want);
  }
  await page.keyboard.press('1');
  await spokenScreen('the second menu', '1. Только строчные');
  await page.keyboard.press('1');
  const door = await waitFor('a visitor at the door', 60000, async () => {
    const t = await lastSpoken();
    return t.startsWith('У двери') && t;
  });
  const sign = doorSign(await grab());
  check(door === `У двери «${sign}»`, `the log says «${door}» with «${sign}» on the sign`);
  const title = await page.title();
  check(title === 'Кто там? — урок 1: фыва олдж', `a lesson game's page is titled «${title}»`);
  check('фываолдж'.includes(sign), `«${sign}» came in the opening lesson`);
  await axe('a game');
  // The key with the letter printed on it, from a Latin system layout.
  await page.keyboard.press(font.visitors.find((v) => v.char === sign).code);
  await waitFor('the count let in', 10000, async () => (await lastSpoken()) === 'Впущено: 1');
  // While the visitor goes in the game takes no keys: Esc again until the dialog opens.
  await waitFor('the quit dialog', 20000, async () => {
    if ((await lastSpoken()).startsWith('Закончить игру?')) return true;
    await page.keyboard.press('Escape');
    await sleep(1000);
  });
  await spokenScreen('the quit dialog', 'Закончить игру?');
  await page.keyboard.press('KeyY');
  await waitFor('the results', 20000, async () => {
    if ((await lastSpoken()).includes('Набрано очков:')) return true;
    await page.keyboard.press('Backspace');
    await sleep(1000);
  });
  const results = await spokenScreen('the results', 'Набрано очков:');
  check(
    results.startsWith('Очень жаль!\nНадо было доиграть.\nНабрано очков: '),
    `the results read «${results}»`,
  );
  await page.keyboard.type('Ann');
  await page.keyboard.press('Enter');
  await spokenScreen('the record table', /Ann\.+ *\d/);
  await page.keyboard.press('Enter');
  await spokenScreen('a new game?', 'Сыграем  еще  раз ?');
  // The boxes are kept for the next visit.
  await page.reload({waitUntil: 'load'});
  await page.waitForFunction(() => window.KtotamPanel && window.KtotamPanel.module, {
    timeout: 30000,
  });
  const boxes = await page.evaluate(() => [
    document.getElementById('practice').checked,
    document.getElementById('lessons').checked,
  ]);
  check(boxes[0] === false && boxes[1] === true, `after a reload the boxes are ${boxes}`);
} catch (error) {
  failures.push(String(error));
}

// --- The phone ------------------------------------------------------------------------------
for (const [width, height] of [
  [360, 740],
  [390, 844],
]) {
  try {
    await openPage({width, height, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
    await page.evaluate(
      (t) => window.KtotamPanel.module.FS.writeFile('/records/ktotam-journal.jsonl', t),
      journal,
    );
    const box = await (await page.$('#progress-button')).boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await sleep(300);
    check(
      await page.evaluate(() => !document.getElementById('progress-panel').hidden),
      `${width}x${height}: the first tap on «Успехи» does not open it`,
    );
    check(
      await page.evaluate(() => !document.getElementById('keyboard-note').hidden),
      `${width}x${height}: no note about the keyboard after a tap`,
    );
    const outside = await page.evaluate(() =>
      [...document.querySelectorAll('#progress-panel, #progress-panel *')]
        .filter((e) => {
          const r = e.getBoundingClientRect();
          if (!r.width) return false;
          // What a table scrolls inside the panel is reached there.
          for (let up = e.parentElement; up && up.id !== 'progress-panel'; up = up.parentElement)
            if (getComputedStyle(up).overflowX === 'auto') return false;
          return r.left < -0.5 || r.right > innerWidth + 0.5;
        })
        .slice(0, 5)
        .map((e) => `${e.tagName.toLowerCase()}.${e.className.baseVal ?? e.className}`),
    );
    check(outside.length === 0, `${width}x${height}: outside the screen: ${outside.join(', ')}`);
    check(
      await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth),
      `${width}x${height}: the page scrolls sideways`,
    );
    await page.screenshot({
      path: path.join(args.screenshots || scratch, `web-phone-panel-${width}x${height}.png`),
      fullPage: true,
    });
  } catch (error) {
    failures.push(`${width}x${height}: ${error}`);
  }
}

// --- Even rows ------------------------------------------------------------------------------
// The picture's rows in a screenshot: rows of alternate colours put on the canvas, and the
// height of each in device pixels down the middle of the picture.
for (const [width, height, even] of [
  [1920, 1080, true],
  [1366, 768, false],
]) {
  try {
    await openPage({width, height});
    await page.waitForFunction(() => document.documentElement.dataset.state === 'running');
    await sleep(500);
    const box = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const ctx = c.getContext('2d');
      const image = ctx.createImageData(320, 200);
      for (let i = 0; i < 320 * 200; ++i) {
        const v = Math.floor(i / 320) % 2 ? 255 : 0;
        image.data.set([v, v, v, 255], 4 * i);
      }
      ctx.putImageData(image, 0, 0);
      // The game's next pictures are kept off the canvas until the screenshot.
      CanvasRenderingContext2D.prototype.putImageData = () => {};
      const r = c.getBoundingClientRect();
      return {x: r.x, y: r.y, width: r.width, height: r.height};
    });
    const png = await page.screenshot({clip: box, encoding: 'binary'});
    const rows = await page.evaluate(async (base64) => {
      const bitmap = await createImageBitmap(
        await (await fetch('data:image/png;base64,' + base64)).blob(),
      );
      const c = new OffscreenCanvas(bitmap.width, bitmap.height);
      const ctx = c.getContext('2d');
      ctx.drawImage(bitmap, 0, 0);
      const column = ctx.getImageData(bitmap.width >> 1, 0, 1, bitmap.height).data;
      const runs = [];
      for (let y = 0, run = 0; y < bitmap.height; ++y) {
        ++run;
        if (y + 1 === bitmap.height || column[4 * y] > 127 !== column[4 * y + 4] > 127) {
          runs.push(run);
          run = 0;
        }
      }
      return runs;
    }, Buffer.from(png).toString('base64'));
    const heights = [...new Set(rows)];
    if (even)
      check(
        rows.length === 200 && heights.length === 1,
        `${width}x${height}: rows of ${heights.join(', ')} pixels`,
      );
    // The largest picture for the whole screen: no pair of whole-number scales fits 768 rows, so
    // it is 4:3 at three times 320 columns.
    else
      check(
        rows.length === 200 && box.width === 960,
        `${width}x${height}: a picture ${box.width} wide, not 960`,
      );
    console.log(
      `${width}x${height}: picture ${box.width}x${box.height}, rows of ${heights.join(' and ')} pixels`,
    );
  } catch (error) {
    failures.push(`${width}x${height}: ${error}`);
  }
}

for (const f of failures) console.error('FAIL: ' + f);
if (failures.length === 0)
  console.log('the page: keyboard, screen reader, phone and rows as they should be');
status = failures.length ? 1 : 0;
await browser.close();
server.close();
if (status === 0) fs.rmSync(scratch, {recursive: true, force: true});
else console.error('kept: ' + scratch);
process.exit(status);
