// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the web version in headless Chromium, as a player would, and reads everything it
// checks from the canvas:
//
//   - the first title page, pixel for pixel as the headless backend draws it, and the first
//     page that waits for Enter; full screen and back; the page's processor time while it
//     waits (reported, not checked);
//   - the quote key on the title page, Backspace in the name entry: the page keeps them; Tab
//     and Shift+Tab move the focus from the canvas to the page's controls and back;
//   - the picture at 4x5 (every row five pixels tall) where the page allows, 4:3 where not;
//   - the pages turned with Enter, Russian lower-case letters chosen in the menus;
//   - a game played by typing the character on each waiting visitor's sign, read from the
//     canvas: the first visitors from a Russian system layout (key "а" on code "KeyF"), the
//     next ones from a Latin one (key "f" on code "KeyF"), without right Ctrl, the row of icons
//     growing by one each time, «РУС» shown under the canvas; right Ctrl turning the letters
//     over to «LAT» and back; Backspace ending it (whole games to the parade are the headless
//     runner's scenarios: the page draws the same game);
//   - a name typed into the record table (Backspace mending a typo), the table written to
//     IndexedDB;
//   - after a reload, a game of Latin lower-case letters played from a Russian system layout
//     (key "ф" on code "KeyA" for «a»), «LAT» shown, and the table still holding the first
//     name; «Нет» to another game, the note at the end, and a new game started from it
//     with the network cut off.
//
//   play_in_browser.mjs --web DIR --host DIR --source DIR --chromium PATH [--screenshot PNG]
//                       [--screenshots DIR] [--skip-cost 1] [--part storage]
//
// DIR of --web is the page's folder; --host the host build with tools/ktotam-replay,
// tools/glyph-table and data/; --source the source tree. With --screenshot, a picture of the
// page during the game is saved there; with --screenshots DIR, pictures of the page at
// 1920x1080 and 390x844 (web-1920x1080.png, web-390x844.png) are saved in DIR. With --part
// storage, only the checks of the records and the journal in the browser's store: two tabs each
// making a record, a tab closed at the name entry, a store of 2,000 bytes, and a new build under
// a server that says nothing of caching.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {launchChromium, readArgs, TYPES} from './browser.mjs';

const args = readArgs(
  ['web', 'host', 'source', 'chromium'],
  'play_in_browser.mjs --web DIR --host DIR --source DIR --chromium PATH',
);

const W = 320,
  H = 200;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'ktotam-web-'));
let browser = null,
  server = null,
  page = null;

function log(...what) {
  console.log(...what);
}

async function fail(why) {
  console.error('FAIL: ' + why);
  try {
    if (page) await page.screenshot({path: path.join(scratch, 'failure.png')});
    console.error('the page at the failure: ' + path.join(scratch, 'failure.png'));
  } catch (e) {}
  await finish(1);
}

async function finish(status) {
  if (browser) await browser.close().catch(() => {});
  if (server) server.close();
  if (status === 0) fs.rmSync(scratch, {recursive: true, force: true});
  process.exit(status);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// --- What the headless backend shows, and the game's font ------------------------------------

// An 8-bit RGB or RGBA PNG without interlacing (what the snapshots are), as RGB bytes.
function readPng(file) {
  const bytes = fs.readFileSync(file);
  let at = 8,
    width = 0,
    height = 0,
    channels = 0;
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || (data[9] !== 2 && data[9] !== 6) || data[12] !== 0)
        throw new Error(`${file}: not an 8-bit RGB picture`);
      channels = data[9] === 2 ? 3 : 4;
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride),
    row = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0,
        b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c,
          pa = Math.abs(p - a),
          pb = Math.abs(p - b),
          pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = v & 255;
    }
    for (let x = 0; x < width; ++x)
      row.copy(out, (y * width + x) * 3, x * channels, x * channels + 3);
    [previous, row] = [row, previous];
  }
  if (width !== W || height !== H) throw new Error(`${file}: ${width}x${height}, not ${W}x${H}`);
  return out;
}

function run(program, programArgs) {
  const result = spawnSync(program, programArgs, {encoding: 'utf8', maxBuffer: 1 << 24});
  if (result.error) throw result.error;
  return result;
}

const tools = path.join(args.host, 'tools');
run(path.join(tools, 'ktotam-replay'), [
  '--dir',
  path.join(args.host, 'data'),
  '--snap-dir',
  scratch,
  '--limit',
  '6000',
  path.join(args.source, 'tests/web/title.replay'),
]);
const expected = {};
for (const name of ['title-page', 'first-waiting-page']) {
  const file = path.join(scratch, name + '.png');
  if (!fs.existsSync(file)) await fail(`ktotam-replay made no ${name}.png`);
  expected[name] = readPng(file);
}
const font = JSON.parse(run(path.join(tools, 'glyph-table'), []).stdout);

// --- The page, served as a static folder -------------------------------------------------

// A page with no script, to measure the game's page beside.
const STATIC_PAGE =
  '<!doctype html><html lang="ru"><head><meta charset="utf-8"><title>Кто там?</title>' +
  '<link rel="icon" href="data:,">' +
  '</head><body><h1>Кто там?</h1><p>Страница без игры.</p></body></html>';
// What the server serves (the page's folder, or another build of it), and whether it is down:
// then every connection is cut, as a lost network would.
let webRoot = path.resolve(args.web);
let serverDown = false;
const served = [];
server = http.createServer((request, response) => {
  if (serverDown) {
    request.socket.destroy();
    return;
  }
  served.push(request.url);
  let name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  if (name === '/static.html') {
    response.writeHead(200, {'Content-Type': TYPES['.html']}).end(STATIC_PAGE);
    return;
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(webRoot, path.normalize(name));
  if (!file.startsWith(webRoot + path.sep)) {
    response.writeHead(403).end();
    return;
  }
  fs.readFile(file, (error, data) => {
    if (error) {
      response.writeHead(404, 'Not Found').end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    response.end(data);
  });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

browser = await launchChromium(args.chromium, scratch, {width: 1100, height: 900}, [
  '--disable-quic',
  '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding',
  // A window as large as the largest page pictured: what lies beyond it is not drawn.
  '--window-size=1920,1080',
]);
let cdp = null;
const pageErrors = [];
// A fresh tab (in a browser context of its own when given one: its own storage and service
// workers), with the probes the checks read: every key event's fate once it has been handled
// (whether the page kept it from the browser), and the pictures put on the canvas (how many,
// and copies of them while keepFrames is set), and the timers the page sets. init runs in the
// page before its scripts.
async function openPage(context = browser, init = null) {
  page = await context.newPage();
  page.on('pageerror', (error) => pageErrors.push(error.message));
  page.on('console', (message) => {
    // (Chromium advises the test's own canvas reads to ask for willReadFrequently.)
    if (
      (message.type() === 'error' || message.type() === 'warn') &&
      !message.text().includes('willReadFrequently')
    )
      log('page: ' + message.text());
  });
  await page.evaluateOnNewDocument(() => {
    window.keyLog = [];
    window.addEventListener('keydown', (event) => {
      setTimeout(() => window.keyLog.push([event.code, event.defaultPrevented]), 0);
    });
    window.framesDrawn = 0;
    window.timersSet = 0;
    const setTimer = window.setTimeout;
    window.setTimeout = function (...timer) {
      ++window.timersSet;
      return setTimer.apply(this, timer);
    };
    window.keepFrames = false;
    window.keptFrames = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
      ++window.framesDrawn;
      if (window.keepFrames && window.keptFrames.length < 8)
        window.keptFrames.push(image.data.slice());
      return put.call(this, image, ...rest);
    };
  });
  if (init) await page.evaluateOnNewDocument(init);
  cdp = await page.createCDPSession();
  return page;
}
await openPage();

// --- Reading the canvas --------------------------------------------------------------------

// The canvas now, or the picture kept (see openPage) with that index.
async function grab(kept = -1) {
  const base64 = await page.evaluate((kept) => {
    const canvas = document.getElementById('canvas');
    const data =
      kept >= 0
        ? window.keptFrames[kept]
        : canvas.getContext('2d').getImageData(0, 0, 320, 200).data;
    let s = '';
    for (let i = 0; i < data.length; i += 0x8000)
      s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(s);
  }, kept);
  return Buffer.from(base64, 'base64');
}

const pixel = (rgba, x, y) => {
  const i = (y * W + x) * 4;
  return (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2];
};

function differences(rgba, rgb) {
  let n = 0;
  for (let i = 0; i < W * H; ++i)
    if (
      rgba[4 * i] !== rgb[3 * i] ||
      rgba[4 * i + 1] !== rgb[3 * i + 1] ||
      rgba[4 * i + 2] !== rgb[3 * i + 2]
    )
      ++n;
  return n;
}

// True when the text stands at (x, y) in the game's font: every ink pixel of every glyph in
// one colour, and each glyph's cell not all of that colour.
function textAt(rgba, text, x, y) {
  let ink = -1;
  [...text].forEach((ch, i) => {
    if (ink === -2) return;
    const glyph = font.glyphs[ch];
    if (!glyph) throw new Error(`no glyph for ${ch}`);
    let other = false,
      any = false;
    for (let r = 0; r < 8; ++r)
      for (let b = 0; b < 8; ++b) {
        const px = x + 8 * i + b,
          py = y + r;
        if (px >= W || py >= H) {
          ink = -2;
          return;
        }
        const p = pixel(rgba, px, py);
        if (glyph[r] & (0x80 >> b)) {
          any = true;
          if (ink === -1) ink = p;
          else if (p !== ink) {
            ink = -2;
            return;
          }
        } else if (p !== ink) {
          other = true;
        }
      }
    if (any && !other) ink = -2;
  });
  return ink >= 0;
}

// The Latin lower-case visitors, each with its key and the letter a Russian system layout
// gives on that key.
const LATIN = [...'abcdefghijklmnopqrstuvwxyz'].map((char) => {
  const code = 'Key' + char.toUpperCase();
  return {char, code, russian: font.visitors.find((v) => v.code === code).char};
});

// The character on the sign of the visitor waiting at the door, or null: an 8x8 cell in one
// ink inside a one-pixel frame of one other colour, matched with the glyphs of the visitors
// of the game (the Russian lower-case letters unless told).
const SIGN_X = 91,
  SIGN_Y = 144;
function readSign(rgba, visitors = font.visitors, x = SIGN_X, y = SIGN_Y) {
  const sign = pixel(rgba, x - 1, y - 1);
  for (let i = -1; i <= 8; ++i)
    for (const j of [-1, 8])
      if (pixel(rgba, x + i, y + j) !== sign || pixel(rgba, x + j, y + i) !== sign) return null;
  let ink = -1;
  const rows = [];
  for (let r = 0; r < 8; ++r) {
    let bits = 0;
    for (let b = 0; b < 8; ++b) {
      const p = pixel(rgba, x + b, y + r);
      if (p === sign) continue;
      if (ink === -1) ink = p;
      else if (p !== ink) return null;
      bits |= 0x80 >> b;
    }
    rows.push(bits);
  }
  const found = visitors.find((v) => font.glyphs[v.char].every((g, r) => g === rows[r]));
  return found || null;
}

// The x of the sign a walking visitor carries on its row, or -1.
const WALKING_SIGN_Y = 142;
function walkingSignX(rgba, visitors = font.visitors) {
  for (let x = 1; x + 9 < W; ++x) if (readSign(rgba, visitors, x, WALKING_SIGN_Y)) return x;
  return -1;
}

// The icons in the row at the top of the game: 8-pixel cells from x = 4, each holding
// something other than the sky.
function iconCount(rgba) {
  const sky = pixel(rgba, 160, 1);
  let n = 0;
  for (; n < 39; ++n) {
    let filled = false;
    for (let y = 3; y < 13 && !filled; ++y)
      for (let x = 4 + 8 * n; x < 12 + 8 * n && !filled; ++x) filled = pixel(rgba, x, y) !== sky;
    if (!filled) break;
  }
  return n;
}

async function waitFor(what, timeoutMs, test) {
  const deadline = Date.now() + timeoutMs;
  let last;
  while (Date.now() < deadline) {
    last = await test();
    if (last) return last;
    await sleep(60);
  }
  await fail(`${typeof what === 'function' ? what() : what}: not within ${timeoutMs / 1000} s`);
}

// Waits until the canvas has stood still for stillMs with a picture other than before.
async function settle(before, what, timeoutMs = 15000, stillMs = 900) {
  const deadline = Date.now() + timeoutMs;
  let shown = await grab(),
    since = Date.now();
  while (Date.now() < deadline) {
    await sleep(100);
    const now = await grab();
    if (!now.equals(shown)) {
      shown = now;
      since = Date.now();
    } else if (Date.now() - since >= stillMs && (!before || !now.equals(before))) {
      return now;
    }
  }
  await fail(`${what}: the canvas did not settle on a new picture within ${timeoutMs / 1000} s`);
}

// --- Keys, as a keyboard sends them ------------------------------------------------------

const VK = {
  Enter: 13,
  Backspace: 8,
  Tab: 9,
  ShiftLeft: 16,
  ControlRight: 17,
  AltLeft: 18,
  Semicolon: 186,
  Equal: 187,
  Comma: 188,
  Minus: 189,
  Period: 190,
  Slash: 191,
  Backquote: 192,
  BracketLeft: 219,
  Backslash: 220,
  BracketRight: 221,
  Quote: 222,
};
const US = {
  Semicolon: ';',
  Comma: ',',
  Period: '.',
  Slash: '/',
  Backquote: '`',
  BracketLeft: '[',
  BracketRight: ']',
  Quote: "'",
  Backslash: '\\',
  Minus: '-',
  Equal: '=',
};
const vkOf = (code) =>
  VK[code] ||
  (code.startsWith('Key') ? code.charCodeAt(3) : code.startsWith('Digit') ? code.charCodeAt(5) : 0);
const usKeyOf = (code) =>
  US[code] ||
  (code.startsWith('Key') ? code[3].toLowerCase() : code.startsWith('Digit') ? code[5] : '');

async function keyEvent(type, key, code, {text, modifiers = 0, location = 0} = {}) {
  const event = {
    type,
    key,
    code,
    windowsVirtualKeyCode: vkOf(code),
    nativeVirtualKeyCode: vkOf(code),
    modifiers,
    location,
  };
  if (text !== undefined) {
    event.text = text;
    event.unmodifiedText = text;
  }
  await cdp.send('Input.dispatchKeyEvent', event);
}

// A key pressed and released: key is what the system's layout makes of it, text what it types.
async function press(key, code, text, shift = false) {
  if (shift) await keyEvent('rawKeyDown', 'Shift', 'ShiftLeft', {modifiers: 8, location: 1});
  const modifiers = shift ? 8 : 0;
  if (text) await keyEvent('keyDown', key, code, {text, modifiers});
  else await keyEvent('rawKeyDown', key, code, {modifiers});
  await keyEvent('keyUp', key, code, {modifiers});
  if (shift) await keyEvent('keyUp', 'Shift', 'ShiftLeft', {location: 1});
}

const pressEnter = () => press('Enter', 'Enter', '\r');
// A character from a Russian system layout: the key's value is the character itself.
const pressRussian = (ch, code, shift = false) => press(ch, code, ch, shift);
// A key through the game's own layout, the system's layout being Latin.
const pressLatin = (code) => press(usKeyOf(code), code, usKeyOf(code));

async function rightCtrl() {
  await keyEvent('rawKeyDown', 'Control', 'ControlRight', {modifiers: 2, location: 2});
  await keyEvent('keyUp', 'Control', 'ControlRight', {location: 2});
}

const shownLayout = () => page.$eval('#layout', (e) => e.textContent.trim());

// Enter, and the next picture once it stands still; a key the page did not take yet (the
// title pages listen only once the host's gesture is over) is sent again.
async function turnPage(what) {
  const before = await grab();
  await pressEnter();
  for (let attempt = 0; attempt < 3; ++attempt) {
    const deadline = Date.now() + 6000;
    while (Date.now() < deadline) {
      await sleep(100);
      if (!(await grab()).equals(before)) return settle(before, what);
    }
    await pressEnter();
  }
  await fail(`${what}: Enter changed nothing`);
}

// The page as a hidden tab, or shown again: the page's view of its visibility, and the event
// (headless Chromium shows every tab, and its lifecycle calls freeze a page without hiding it).
async function setHidden(hidden) {
  await page.evaluate((hidden) => {
    Object.defineProperty(document, 'visibilityState', {
      configurable: true,
      get: () => (hidden ? 'hidden' : 'visible'),
    });
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => hidden});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

const framesDrawn = () => page.evaluate(() => window.framesDrawn);

// The line under the picture about the records: '' while it is hidden.
const recordsLine = () =>
  page.$eval('#records-note', (e) => (e.hidden ? '' : e.textContent.trim()));

// --- The game ------------------------------------------------------------------------------

async function waitForPicture(name, timeoutMs) {
  let best = W * H;
  await waitFor(
    () => `the ${name} as the headless backend draws it (closest: ${best} pixels apart)`,
    timeoutMs,
    async () => {
      const d = differences(await grab(), expected[name]);
      best = Math.min(best, d);
      return d === 0;
    },
  );
}

async function titleToMenus(letters = '1') {
  await turnPage('the second waiting title page');
  await turnPage('the third waiting title page');
  await pressEnter();
  await waitFor('the first menu', 20000, async () =>
    textAt(await grab(), '1. Русские буквы', 8, 45),
  );
  await sleep(300);
  await press(letters, 'Digit' + letters, letters);
  await waitFor('the second menu', 20000, async () =>
    textAt(await grab(), '1. Только строчные', 8, 35),
  );
  await sleep(300);
  await press('1', 'Digit1', '1');
}

// The ways a visitor's character is typed: from a Russian system layout (the key's value is
// the letter), or on the key with the letter printed on it from a system layout of the other
// alphabet (a Latin one in a Russian game, a Russian one in a Latin game).
const WAYS = {
  'Russian layout': (v) => pressRussian(v.char, v.code),
  'Latin layout': (v) => pressLatin(v.code),
  'Russian layout, Latin letter': (v) => pressRussian(v.russian, v.code),
};
const WIN = 39;

// Lets visitors in: reads each waiting visitor's sign, types its character the way given for
// it, and sees one more icon in the row (the one that wins starts the parade instead).
// Returns the icons in the row; beforeLast is called while the last visitor waits.
async function letVisitorsIn(ways, icons = 0, beforeLast = null, visitors = font.visitors) {
  for (const [k, way] of ways.entries()) {
    const visitor = await waitFor('a visitor at the door', 60000, async () =>
      readSign(await grab(), visitors),
    );
    if (beforeLast && k === ways.length - 1) await beforeLast();
    await WAYS[way](visitor);
    if (icons + 1 < WIN)
      await waitFor(
        `the icon for «${visitor.char}» (${way})`,
        15000,
        async () => iconCount(await grab()) === icons + 1,
      );
    ++icons;
    if (icons <= 3 || icons === WIN)
      log(`let in «${visitor.char}» typed from a ${way} (code ${visitor.code}): ${icons} icon(s)`);
    // The next visitor may carry the same character: wait until this one has gone in.
    await waitFor(
      'the visitor to go in',
      20000,
      async () => readSign(await grab(), visitors) === null,
    );
  }
  return icons;
}

// Backspace ends the game; while a visitor goes in the game takes no keys, so a Backspace it
// passed over is pressed again.
async function endGame() {
  for (let attempt = 0; attempt < 5; ++attempt) {
    await press('Backspace', 'Backspace');
    const deadline = Date.now() + 4000;
    while (Date.now() < deadline) {
      if (textAt(await grab(), 'Набрано очков:', 12, 30)) return;
      await sleep(100);
    }
  }
  await fail('Backspace did not end the game');
}

// Types the name for the record table from a Russian system layout; a typo is typed after it
// and taken back with Backspace.
async function typeName(name, typo = '') {
  await waitFor('the name entry', 90000, async () =>
    textAt(await grab(), 'Напишите свое имя', 6, 60),
  );
  const RUSSIAN = {Ё: ['Backquote', true], ж: ['Semicolon'], и: ['KeyB'], к: ['KeyR']};
  for (const ch of name + typo) await pressRussian(ch, RUSSIAN[ch][0], !!RUSSIAN[ch][1]);
  for (const _ of typo) await press('Backspace', 'Backspace');
  await sleep(200);
  await pressEnter();
}

// Row k (1..13) of the record table: the name as the game writes it, padded with points.
const recordRow = (rgba, k, name) => textAt(rgba, name, 26, 10 + 11 * (k - 1));

const state = () => page.evaluate(() => document.documentElement.dataset.state);

// --- The records and the journal in the browser's store ------------------------------------
// (--part storage: these alone.)

// The record folder as the browser's store holds it: each file's bytes by its name.
const storedFiles = () =>
  page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('/records');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result,
            files = {};
          if (!db.objectStoreNames.contains('FILE_DATA')) {
            db.close();
            resolve(files);
            return;
          }
          const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
          cursor.onsuccess = () => {
            const at = cursor.result;
            if (!at) {
              db.close();
              resolve(files);
              return;
            }
            if (at.value && at.value.contents)
              files[String(at.key).replace('/records/', '')] = Array.from(at.value.contents);
            at.continue();
          };
        };
      }),
  );
const storedJournal = async () => {
  const bytes = (await storedFiles())['ktotam-journal.jsonl'];
  return bytes
    ? Buffer.from(bytes)
        .toString('utf8')
        .split('\n')
        .filter((l) => l)
        .map((l) => JSON.parse(l))
    : [];
};
// The names in the stored record table, in code page 866 as the game writes them.
const CP866 = {Ё: 0xf0, ж: 0xa6, и: 0xa8, к: 0xaa};
const storedNames = async () => {
  const bytes = (await storedFiles())['ZARN1-R.REC'] || [];
  const names = [];
  for (let k = 0; k + 16 <= bytes.length; k += 16) {
    const end = bytes.indexOf(0, k);
    names.push(bytes.slice(k, end >= k && end < k + 14 ? end : k + 14));
  }
  return names.map((n) =>
    [...Object.keys(CP866)].reduce(
      (s, ch) => s.replaceAll(String.fromCharCode(CP866[ch]), ch),
      String.fromCharCode(...n),
    ),
  );
};
const saves = () => page.evaluate(() => Number(document.documentElement.dataset.recordsSaved || 0));

// A tab of the context at the first page that waits for Enter.
async function openGame(context) {
  const tab = await openPage(context);
  await page.goto(url);
  await waitForPicture('first-waiting-page', 30000);
  return {page: tab, cdp};
}
// Keys go to the tab in front.
async function use(tab) {
  ({page, cdp} = tab);
  await page.bringToFront();
}
// From the title to a game over with one visitor let in: the name entry.
async function oneVisitorGame() {
  await titleToMenus();
  await waitFor(
    'the game',
    20000,
    async () => iconCount(await grab()) === 0 && pixel(await grab(), 160, 1) !== 0,
  );
  await letVisitorsIn(['Russian layout']);
  await endGame();
  await waitFor('the name entry', 90000, async () =>
    textAt(await grab(), 'Напишите свое имя', 6, 60),
  );
}

async function storageChecks() {
  // Tabs on one store, each making a record: every record is in the table and every game in
  // the journal. The second tab hears of the first's save and shows its record in its own
  // table; the third hears nothing of the others (no BroadcastChannel) and waits at the name
  // entry while they save, so its save finds the store changed under it and merges. A fourth
  // tab closed at the name entry keeps its game in the journal all the same.
  {
    const context = await browser.createBrowserContext();
    const first = await openGame(context),
      second = await openGame(context);
    const deaf = await openPage(context, () => {
      delete window.BroadcastChannel;
    });
    await page.goto(url);
    await waitForPicture('first-waiting-page', 30000);
    const third = {page: deaf, cdp};
    // A game over in the tab, to the name entry: its line in the stored journal, the count-th.
    const atNameEntry = async (tab, count) => {
      await use(tab);
      await oneVisitorGame();
      await waitFor(
        'the game over saved at the name entry',
        10000,
        async () => (await storedJournal()).length === count,
      );
      const line = (await storedJournal())[count - 1];
      if (line.ended !== 'backspace' || line.record !== false)
        await fail(`the line at the name entry says ${JSON.stringify(line)}`);
    };
    await atNameEntry(third, 1);
    const record = async (tab, name) => {
      await use(tab);
      if (tab !== third) await oneVisitorGame();
      const before = await saves();
      await typeName(name);
      await waitFor(`the record of «${name}» in the table`, 20000, async () => {
        const shot = await grab();
        return [1, 2, 3].some((k) => recordRow(shot, k, name.padEnd(13, '.')));
      });
      await waitFor(`the record of «${name}» saved`, 10000, async () => (await saves()) > before);
    };
    await record(first, 'Ёж');
    await record(second, 'Ёжик');
    {
      const shot = await grab();
      if (![1, 2].some((k) => recordRow(shot, k, 'Ёж...........')))
        await fail("the second tab's table lacks the first tab's record");
    }
    await record(third, 'Ёжж');
    const names = (await storedNames())
      .slice(0, 3)
      .map((n) => n.replace(/\.+$/, ''))
      .sort();
    const journal = await storedJournal();
    if (names.join() !== 'Ёж,Ёжж,Ёжик' || journal.length !== 3 || !journal.every((g) => g.record))
      await fail(
        `three tabs: the stored table begins ${names}, the journal holds ${JSON.stringify(journal)}`,
      );
    log(
      "three tabs each made a record: the second tab's table shows the first's too; the " +
        'third, told nothing, merged into the store under the lock; the store keeps the three ' +
        'records, and the three games in the journal, each with its record',
    );
    const fourth = await openGame(context);
    await atNameEntry(fourth, 4);
    await fourth.page.close();
    await use(first);
    const last = (await storedJournal())[3];
    if (!last || last.ended !== 'backspace')
      await fail(`a tab closed at the name entry: the journal's last game ${JSON.stringify(last)}`);
    log('a tab closed at the name entry: its game is in the journal, without a record');
    for (const tab of [first, second, third]) await tab.page.close();
    await context.close();
  }

  // Saves the browser refuses: a store of 2,000 bytes (the writes fail as the transaction
  // ends), and IndexedDB that reads but throws at every write. The record is in the table, the
  // note says that neither it nor the game's journal line was kept, the game plays on to the
  // next game, and after a reload nothing of a save is in the store.
  const refusals = [
    [
      'a store of 2,000 bytes',
      null,
      () =>
        cdp.send('Storage.overrideQuotaForOrigin', {
          origin: new URL(url).origin,
          quotaSize: 2000,
        }),
    ],
    [
      'IndexedDB refusing to write',
      () => {
        IDBObjectStore.prototype.put = function () {
          throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        };
      },
      async () => {},
    ],
  ];
  for (const [what, init, limit] of refusals) {
    const context = await browser.createBrowserContext();
    const tab = await openPage(context, init);
    await limit();
    await page.goto(url);
    await waitForPicture('first-waiting-page', 30000);
    await use({page: tab, cdp});
    if (await recordsLine())
      await fail(`${what}: before any record the page says «${await recordsLine()}»`);
    await oneVisitorGame();
    await typeName('Ёж');
    await waitFor(`${what}: the name in the record table`, 20000, async () =>
      recordRow(await grab(), 1, 'Ёж...........'),
    );
    await waitFor(
      `${what}: the note that the record and the game were not kept`,
      10000,
      async () => {
        const line = await recordsLine();
        return line.includes('Рекорд не удалось сохранить') && line.includes('журнал успехов');
      },
    );
    await pressEnter();
    await waitFor(`${what}: the question whether to play again`, 20000, async () =>
      textAt(await grab(), 'Сыграем  еще  раз ?', 8, 40),
    );
    await sleep(300);
    await pressRussian('д', 'KeyL');
    await waitFor(`${what}: the next game's menu`, 20000, async () =>
      textAt(await grab(), '1. Русские буквы', 8, 45),
    );
    log(
      `${what}: the record in the table, the game on to the next one, and under the picture ` +
        `«${await recordsLine()}»`,
    );
    await page.reload();
    await waitForPicture('first-waiting-page', 30000);
    const kept = Object.keys(await storedFiles());
    if (kept.some((name) => name !== 'ZARN1-R.REC' && name !== 'ktotam-journal.jsonl'))
      await fail(`${what}: after the failed saves the store holds ${kept}`);
    log(`${what}: after a reload the store holds ${kept.length ? kept.join(', ') : 'nothing'}`);
    await page.close();
    await context.close();
  }

  // A server as a plain static one is (python3 -m http.server): the files' times, and no word
  // on caching, which leaves the browser to guess how long its copies stay fresh (days, for
  // files some days old). The visit after a new build is served plays it.
  {
    let root = '';
    const plain = http.createServer((request, response) => {
      let name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
      if (name.endsWith('/')) name += 'index.html';
      const file = path.join(root, path.normalize(name));
      fs.stat(file, (error, stat) => {
        if (error || !stat.isFile() || !file.startsWith(root + path.sep)) {
          response.writeHead(404).end();
          return;
        }
        const since = Date.parse(request.headers['if-modified-since'] || '');
        if (since && Math.floor(stat.mtimeMs / 1000) * 1000 <= since) {
          response.writeHead(304).end();
          return;
        }
        response.writeHead(200, {
          'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
          'Last-Modified': stat.mtime.toUTCString(),
        });
        fs.createReadStream(file).pipe(response);
      });
    });
    await new Promise((resolve) => plain.listen(0, '127.0.0.1', resolve));
    const plainUrl = `http://127.0.0.1:${plain.address().port}/`;
    const build = fs
      .readFileSync(path.join(args.web, 'index.html'), 'utf8')
      .match(/data-build="([^"]+)"/)[1];
    // A copy of the page's folder stamped with another build, its files daysOld days old.
    const copy = (stamp, daysOld) => {
      const dir = path.join(scratch, 'build-' + stamp);
      fs.mkdirSync(dir);
      const when = new Date(Date.now() - daysOld * 86400000);
      for (const name of fs.readdirSync(args.web)) {
        let data = fs.readFileSync(path.join(args.web, name));
        if (name === 'index.html' || name === 'service-worker.js')
          data = data.toString('utf8').replaceAll(build, stamp);
        fs.writeFileSync(path.join(dir, name), data);
        fs.utimesSync(path.join(dir, name), when, when);
      }
      return dir;
    };
    const older = build.slice(0, -4) + 'aaaa',
      newer = build.slice(0, -4) + 'bbbb';
    root = copy(older, 5);
    const context = await browser.createBrowserContext();
    await openPage(context);
    const shownBuild = () => page.evaluate(() => document.documentElement.dataset.build);
    await page.goto(plainUrl);
    await waitForPicture('first-waiting-page', 30000);
    await waitFor('the service worker to take the page over', 20000, async () =>
      page.evaluate(() => !!navigator.serviceWorker.controller),
    );
    root = copy(newer, 4);
    await page.goto(plainUrl);
    await waitForPicture('first-waiting-page', 30000);
    if ((await shownBuild()) !== newer)
      await fail(`the visit after a new build shows build ${await shownBuild()}`);
    await waitFor("the new build's worker to keep it alone", 20000, async () => {
      const names = await page.evaluate(() => caches.keys());
      return names.length === 1 && names[0] === 'ktotam-' + newer;
    });
    await page.setOfflineMode(true);
    await page.reload();
    await waitForPicture('first-waiting-page', 30000);
    if ((await shownBuild()) !== newer)
      await fail(`offline after the update, build ${await shownBuild()}`);
    log(
      'a plain server (no caching said, files days old): the visit after a new build plays it, ' +
        'the old cache is gone, and offline the new one plays',
    );
    await page.close();
    await context.close();
    plain.close();
  }
}
if (args.part === 'storage') {
  await storageChecks();
  if (pageErrors.length) await fail('errors on the page: ' + pageErrors.join('; '));
  log('PASS: the records, the journal and the page kept in headless Chromium');
  await finish(0);
}

await page.goto(url);
await waitFor('the page to start the game', 20000, async () => (await state()) === 'running');
await waitForPicture('title-page', 20000);
log("the title page is the headless backend's, pixel for pixel");
await waitForPicture('first-waiting-page', 20000);
log('so is the first page that waits for Enter');
if ((await shownLayout()) !== 'LAT')
  await fail(`the layout shown is ${await shownLayout()}, not LAT`);

// Whole-number scales for columns and rows near 4:3 where the page has room: 4x5 in a page of
// 1500x1300, 4:3 at 3x in one of 1100x900.
{
  const size = () => page.$eval('#canvas', (e) => `${e.style.width} x ${e.style.height}`);
  await page.setViewport({width: 1500, height: 1300});
  let shown = '';
  await waitFor(
    () => `the picture at 4x5 in a page of 1500x1300 (${shown})`,
    5000,
    async () => (shown = await size()) === '1280px x 1000px',
  );
  await page.setViewport({width: 1100, height: 900});
  await waitFor(
    () => `the picture at 4:3 in a page of 1100x900 (${shown})`,
    5000,
    async () => (shown = await size()) === '960px x 720px',
  );
  log('the picture at 4x5 in a page of 1500x1300, at 4:3 in one of 1100x900');
}

// Full screen from the button, and back with Alt+Enter, which the game never sees (Enter would
// turn the page).
const fullscreen = () =>
  page.evaluate(() => (document.fullscreenElement ? document.fullscreenElement.id : ''));
await page.click('#fullscreen');
await waitFor('full screen from the button', 5000, async () => (await fullscreen()) === 'stage');
if (!(await page.evaluate(() => document.activeElement.id === 'canvas')))
  await fail('the button kept the focus');
await keyEvent('rawKeyDown', 'Alt', 'AltLeft', {modifiers: 1, location: 1});
await keyEvent('keyDown', 'Enter', 'Enter', {text: '\r', modifiers: 1});
await keyEvent('keyUp', 'Enter', 'Enter', {modifiers: 1});
await keyEvent('keyUp', 'Alt', 'AltLeft', {location: 1});
await waitFor('out of full screen with Alt+Enter', 5000, async () => (await fullscreen()) === '');
await sleep(1000);
if (differences(await grab(), expected['first-waiting-page']) !== 0)
  await fail('Alt+Enter reached the game');
log('full screen from the button and back with Alt+Enter');

// Keys that would take the page elsewhere stay in it; Tab moves the focus on to the page's
// controls, and Shift+Tab back to the game.
await press("'", 'Quote', "'");
await press('Tab', 'Tab');
await sleep(300);
if (await page.evaluate(() => document.activeElement.id === 'canvas'))
  await fail('Tab left the focus on the canvas');
await press('Tab', 'Tab', undefined, true);
await sleep(300);
if (!(await page.evaluate(() => document.activeElement.id === 'canvas')))
  await fail('Shift+Tab did not bring the focus back to the canvas');

await titleToMenus();
await waitFor('the game', 20000, async () => {
  const shot = await grab();
  return (
    pixel(shot, 160, 1) === pixel(shot, 300, 1) &&
    iconCount(shot) === 0 &&
    pixel(shot, 160, 1) !== 0
  );
});
log('a game of Russian lower-case letters');

await waitFor(
  'РУС under the canvas in a Russian game',
  5000,
  async () => (await shownLayout()) === 'РУС',
);
let icons = await letVisitorsIn(['Russian layout', 'Russian layout']);
// Right Ctrl turns the letters over to Latin for this game, and again back.
await rightCtrl();
await waitFor(
  'LAT under the canvas after right Ctrl',
  5000,
  async () => (await shownLayout()) === 'LAT',
);
await rightCtrl();
await waitFor(
  'РУС under the canvas after right Ctrl again',
  5000,
  async () => (await shownLayout()) === 'РУС',
);
// Pictures of the page during the game: --screenshot as it is, --screenshots a folder for the
// page on a large screen (and, below, on a phone).
const screenshot = async () => {
  if (args.screenshot) await page.screenshot({path: args.screenshot});
  if (args.screenshots) {
    await page.setViewport({width: 1920, height: 1080});
    await sleep(400);
    await page.screenshot({
      path: path.join(args.screenshots, 'web-1920x1080.png'),
      captureBeyondViewport: false,
    });
    await page.setViewport({width: 1100, height: 900});
    await sleep(400);
  }
};
// Some visitors each way are enough for the keys; a game ended with Backspace writes its
// record as a won one does.
const PLAYED = 3;
await letVisitorsIn(Array(PLAYED).fill('Latin layout'), icons, screenshot);
await endGame();
log('the Russian game played without right Ctrl, its letters typed from a Latin system layout');
await typeName('Ёжик', 'ж');
await waitFor('the name in the record table', 20000, async () =>
  recordRow(await grab(), 1, 'Ёжик.........'),
);
log('the record table holds «Ёжик» in the first row');
if (await recordsLine())
  await fail(`the page says «${await recordsLine()}» with IndexedDB at hand`);
await waitFor(
  'the table written to IndexedDB',
  10000,
  async () => Number(await page.evaluate(() => document.documentElement.dataset.recordsSaved)) > 0,
);
{
  const keys = await page.evaluate(() => window.keyLog);
  for (const code of ['Quote', 'Backspace']) {
    const seen = keys.filter((k) => k[0] === code);
    if (!seen.length || seen.some((k) => !k[1])) await fail(`${code} reached the browser`);
  }
  if (page.url() !== url) await fail(`the page went to ${page.url()}`);
  log('the quote key and Backspace stayed in the page');
}

// The page as an app: Chromium finds it installable, and the favicon is there.
const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
if (installabilityErrors.length)
  await fail('not installable: ' + JSON.stringify(installabilityErrors));
const manifest = await cdp.send('Page.getAppManifest');
const icon = await page.evaluate(async () => {
  const link = document.querySelector('link[rel="icon"]');
  const response = await fetch(link.href);
  const picture = await createImageBitmap(await response.blob());
  return {
    href: link.getAttribute('href'),
    ok: response.ok,
    size: `${picture.width}x${picture.height}`,
  };
});
if (!icon.ok || icon.size !== '32x32') await fail(`the favicon: ${JSON.stringify(icon)}`);
log(
  `installable (no installability errors, manifest ${manifest.url.replace(url, '')}); ` +
    `favicon ${icon.href}, ${icon.size}`,
);

// A new visit: the record is still there.
await page.reload();
await waitFor('the page to start the game again', 20000, async () => (await state()) === 'running');
await waitForPicture('first-waiting-page', 30000);
await titleToMenus('2');
await waitFor('the second game', 20000, async () => {
  const shot = await grab();
  return (
    pixel(shot, 160, 1) === pixel(shot, 300, 1) &&
    pixel(shot, 160, 1) !== 0 &&
    iconCount(shot) === 0
  );
});
await waitFor(
  'LAT under the canvas in a Latin game',
  5000,
  async () => (await shownLayout()) === 'LAT',
);
log('a game of Latin lower-case letters');
// Hidden for 10 s while a visitor walks to the door: nothing is drawn meanwhile, and the first
// picture once shown again is the one after the last before: the visitor one step on, the row
// of icons as it was.
{
  const shot = await waitFor('a walking visitor far from the door', 30000, async () => {
    const now = await grab();
    return walkingSignX(now, LATIN) >= 200 ? now : null;
  });
  const before = await grab();
  const x = walkingSignX(before, LATIN),
    row = iconCount(before);
  if (x < 200 || !shot) await fail('the visitor reached the door before the page was hidden');
  await setHidden(true);
  const drawnAtHiding = await framesDrawn();
  await sleep(10000);
  const drawnHidden = (await framesDrawn()) - drawnAtHiding;
  if (drawnHidden > 1) await fail(`${drawnHidden} pictures drawn while the page was hidden`);
  const still = await grab();
  await page.evaluate(() => {
    window.keepFrames = true;
  });
  await setHidden(false);
  await waitFor('a picture after the page was shown again', 5000, async () =>
    page.evaluate(() => window.keptFrames.length > 0),
  );
  const after = await grab(0);
  const xAfter = walkingSignX(after, LATIN);
  const hiddenX = walkingSignX(still, LATIN);
  log(
    `hidden for 10 s: ${drawnHidden} picture(s) drawn meanwhile; the visitor's sign at x = ` +
      `${hiddenX} when hidden, at ${xAfter} in the first picture after (icons ${row}, then ` +
      `${iconCount(after)})`,
  );
  if (xAfter < hiddenX - 10 || xAfter > hiddenX || iconCount(after) !== row)
    await fail('the game did not go on from where it was when the page was hidden');
  await page.evaluate(() => {
    window.keepFrames = false;
  });
}
await letVisitorsIn(Array(PLAYED).fill('Russian layout, Latin letter'), 0, null, LATIN);
await endGame();
log('the Latin game played, its letters typed from a Russian system layout');
await typeName('Ёж');
await waitFor('both names in the record table after the reload', 20000, async () => {
  const shot = await grab();
  return recordRow(shot, 1, 'Ёжик.........') && recordRow(shot, 2, 'Ёж...........');
});
log('after a reload, the table still holds «Ёжик», and «Ёж» below it');

// «Нет» to another game ends it; the note's button starts a new one without the network.
await pressEnter();
await waitFor('the question whether to play again', 20000, async () =>
  textAt(await grab(), 'Сыграем  еще  раз ?', 8, 40),
);
await sleep(300);
await pressRussian('н', 'KeyY');
await waitFor('the note at the end of the game', 20000, async () => (await state()) === 'ended');
const note = await page.$eval('#note', (e) =>
  e.hidden ? '' : e.textContent.replace(/\s+/g, ' ').trim(),
);
if (!note.includes('Игра окончена')) await fail(`the note at the end says «${note}»`);
log(`the note at the end: «${note}»`);
await page.setOfflineMode(true);
await page.click('#again');
await waitFor('a new game from the note', 10000, async () => (await state()) === 'running');
await waitForPicture('title-page', 20000);
log("the note's button started a new game, with the network cut off");

// Browsers that keep nothing for the page: without IndexedDB the game plays to a record kept
// in memory, and the line under the picture says that records are not kept; where opening
// IndexedDB throws, the same line.
{
  const context = await browser.createBrowserContext();
  await openPage(context, () => {
    Object.defineProperty(window, 'indexedDB', {configurable: true, value: undefined});
  });
  await page.goto(url);
  await waitFor(
    'the page without IndexedDB to start the game',
    20000,
    async () => (await state()) === 'running',
  );
  await waitForPicture('first-waiting-page', 30000);
  await oneVisitorGame();
  await typeName('Ёж');
  await waitFor('the name in the record table without IndexedDB', 20000, async () =>
    recordRow(await grab(), 1, 'Ёж...........'),
  );
  const line = await recordsLine();
  if (!line.includes('Рекорды не сохранятся') || (await state()) !== 'running')
    await fail(`without IndexedDB the page says «${line}», the game ${await state()}`);
  log(`without IndexedDB: a record in the table, and under the picture «${line}»`);
  await page.close();
  await context.close();
}
{
  const context = await browser.createBrowserContext();
  await openPage(context, () => {
    IDBFactory.prototype.open = function () {
      throw new DOMException('The user denied permission to access the database.', 'SecurityError');
    };
  });
  await page.goto(url);
  await waitForPicture('first-waiting-page', 30000);
  const line = await recordsLine();
  if (!line.includes('Рекорды не сохранятся'))
    await fail(`with IndexedDB refusing the page says «${line}»`);
  log(`IndexedDB refusing: the game plays, and under the picture «${line}»`);
  await page.close();
  await context.close();
}
// Offline: after a first visit the page reloads and plays with the network gone; a new build
// served is what the next visit plays, and is kept in its turn.
{
  const context = await browser.createBrowserContext();
  await openPage(context);
  await page.goto(url);
  await waitForPicture('first-waiting-page', 30000);
  const firstBuild = await page.evaluate(() => document.documentElement.dataset.build);
  await waitFor('the service worker to take the page over', 20000, async () =>
    page.evaluate(() => !!navigator.serviceWorker.controller),
  );
  const offlineReload = async (what) => {
    await page.setOfflineMode(true);
    serverDown = true;
    const asked = served.length;
    await page.reload();
    await waitForPicture('first-waiting-page', 30000);
    if (served.length !== asked)
      await fail(`${what}: the server was asked for ${served.slice(asked)}`);
    const build = await page.evaluate(() => document.documentElement.dataset.build);
    serverDown = false;
    await page.setOfflineMode(false);
    return build;
  };
  if ((await offlineReload('offline')) !== firstBuild) await fail('offline, another build');
  log(
    `reloaded with the network off: the title pages of build ${firstBuild}, from the browser alone`,
  );

  // Another build: the same files stamped with another version.
  const next = path.join(scratch, 'next-build');
  fs.mkdirSync(next);
  const nextBuild = firstBuild.slice(0, -4) + 'beef';
  for (const name of fs.readdirSync(webRoot)) {
    let data = fs.readFileSync(path.join(webRoot, name));
    if (name === 'index.html' || name === 'service-worker.js')
      data = data.toString('utf8').replaceAll(firstBuild, nextBuild);
    fs.writeFileSync(path.join(next, name), data);
  }
  const oldRoot = webRoot;
  webRoot = next;
  await page.reload();
  await waitForPicture('first-waiting-page', 30000);
  const shown = await page.evaluate(() => document.documentElement.dataset.build);
  if (shown !== nextBuild)
    await fail(`the visit after a new build was served shows build ${shown}`);
  await waitFor("the new build's worker to keep it alone", 20000, async () => {
    const names = await page.evaluate(() => caches.keys());
    return names.length === 1 && names[0] === 'ktotam-' + nextBuild;
  });
  if ((await offlineReload('offline after the update')) !== nextBuild)
    await fail('offline after the update, the old build');
  log(
    `a new build served (${nextBuild}) is what the next visit plays; the old one's cache is ` +
      'gone, and offline the new one plays',
  );
  webRoot = oldRoot;
  await page.close();
  await context.close();
}

// The page's own controls, a narrow screen, a touch screen, a missing file.
{
  const context = await browser.createBrowserContext();
  await openPage(context);
  await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true});
  await page.goto(url);
  await waitForPicture('first-waiting-page', 30000);
  const wrapped = await page.$$eval('#keys .key', (keys) =>
    keys
      .filter(
        (k) => k.getBoundingClientRect().height > 1.5 * parseFloat(getComputedStyle(k).lineHeight),
      )
      .map((k) => k.textContent),
  );
  if (wrapped.length) await fail(`at 390 px the key line breaks inside ${wrapped.join(', ')}`);
  if (!(await page.$eval('#keyboard-note', (e) => e.hidden)))
    await fail('the keyboard note before a touch');
  await page.touchscreen.tap(195, 300);
  await sleep(300);
  const keyboardLine = await page.$eval('#keyboard-note', (e) =>
    e.hidden ? '' : e.textContent.replace(/\s+/g, ' ').trim(),
  );
  if (!keyboardLine.includes('клавиатуре'))
    await fail('a touch first: the page says nothing of the keyboard');
  log(`at 390x844: no key of the line split; a touch first: «${keyboardLine}»`);
  if (args.screenshots) {
    await page.screenshot({
      path: path.join(args.screenshots, 'web-390x844.png'),
      captureBeyondViewport: false,
    });
  }

  // Tab from the full-screen button goes on to the next control, not to the game.
  await page.setViewport({width: 1100, height: 900});
  await page.focus('#fullscreen');
  await press('Tab', 'Tab');
  await sleep(300);
  const focused = await page.evaluate(
    () => document.activeElement.id || document.activeElement.tagName,
  );
  const tabs = await page.evaluate(() => window.keyLog.filter((k) => k[0] === 'Tab'));
  if (focused === 'fullscreen' || tabs.some((k) => k[1]))
    await fail(`Tab on the button: the focus on ${focused}`);
  log(
    `Tab on «Во весь экран» moves the focus on (to ${focused}); the page does not keep it for the game`,
  );
  await page.close();
  await context.close();

  for (const [missing, expect] of [
    ['ktotam.wasm', 'сервер ответил 404'],
    ['ktotam.data', 'нет связи'],
  ]) {
    const context = await browser.createBrowserContext();
    await openPage(context);
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (!request.url().includes(missing)) request.continue();
      else if (expect.startsWith('нет')) request.abort('internetdisconnected');
      else request.respond({status: 404, body: ''});
    });
    await page.goto(url);
    await waitFor(
      `the page to give up without ${missing}`,
      20000,
      async () => (await state()) === 'failed',
    );
    const said = await page.$eval('#loading', (e) => e.textContent.trim());
    if (!said.includes(missing) || !said.includes(expect))
      await fail(`without ${missing} the page says «${said}»`);
    log(`without ${missing}: «${said}»`);
    await page.close();
    await context.close();
  }
}

// What a page waiting on the game's title costs beside a page with no script: the main
// thread's processor time by Chromium's own count over 10 s, and the renderer's memory (PSS).
function rendererPids() {
  const root = browser.process().pid,
    parent = new Map(),
    renderers = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      parent.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      if (fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8').includes('--type=renderer'))
        renderers.push(Number(entry));
    } catch (e) {}
  }
  const under = (pid) => {
    for (let p = pid, n = 0; p > 1 && n < 16; p = parent.get(p), ++n) if (p === root) return true;
    return false;
  };
  return renderers.filter(under);
}

const pssMb = (pid) =>
  Number(/^Pss:\s+(\d+)/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]) / 1024;

async function measureWaiting(what, address, ready) {
  const context = await browser.createBrowserContext();
  const earlier = new Set(rendererPids());
  await openPage(context);
  await page.goto(address);
  await ready();
  await sleep(3000);
  const count = () => page.evaluate(() => [window.timersSet, window.framesDrawn]);
  const first = await page.metrics(),
    counted = await count();
  await sleep(10000);
  const last = await page.metrics(),
    [timers, frames] = (await count()).map((n, i) => n - counted[i]);
  const share = (key) => ((last[key] - first[key]) / (last.Timestamp - first.Timestamp)) * 100;
  const pids = rendererPids().filter((pid) => !earlier.has(pid));
  const pss = pids.length ? Math.max(...pids.map(pssMb)) : NaN;
  await page.close();
  await context.close();
  const span = last.Timestamp - first.Timestamp;
  return {
    what,
    task: share('TaskDuration'),
    script: share('ScriptDuration'),
    pss,
    timers: timers / span,
    frames: frames / span,
  };
}
if (!args['skip-cost']) {
  const costs = [
    await measureWaiting('the page with no script', url + 'static.html', async () => {}),
    await measureWaiting('the game waiting on its title page', url, () =>
      waitForPicture('first-waiting-page', 30000),
    ),
  ];
  log("waiting, over 10 s (Chromium's TaskDuration and ScriptDuration; renderer PSS):");
  for (const c of costs)
    log(
      `  ${c.what.padEnd(36)} main thread ${c.task.toFixed(2)}% of a core (scripts ` +
        `${c.script.toFixed(2)}%), renderer ${c.pss.toFixed(1)} MB PSS, ${c.timers.toFixed(1)} ` +
        `timers and ${c.frames.toFixed(1)} pictures a second`,
    );
  log(
    `  the game's page costs ${(costs[1].task - costs[0].task).toFixed(2)}% of a core and ` +
      `${(costs[1].pss - costs[0].pss).toFixed(1)} MB more than the page with no script`,
  );
}

if (pageErrors.length) await fail('errors on the page: ' + pageErrors.join('; '));
log('PASS: played in headless Chromium');
await finish(0);
