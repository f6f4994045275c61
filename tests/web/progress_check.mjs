// SPDX-License-Identifier: GPL-3.0-or-later
// What the report page and the web page's «Успехи» panel must both draw from the known journal
// (journal_fixture.jsonl): for each of the five modes a keyboard heatmap with a cell for every
// character of the mode and none for any other, played characters coloured by error rate and
// then by reaction time, the opening sentences, the charts by day with their dates, the
// confusions and the lines passed over, in Russian words only.

// The characters of the five modes, as a child meets them.
const RUSSIAN = 'абвгдежзийклмнопрстуфхцчшщъыьэюя';
const LATIN = 'abcdefghijklmnopqrstuvwxyz';
export const MODES = {
  1: [...RUSSIAN],
  2: [...LATIN],
  3: [...'!"#$%&\'()*+,-./0123456789:;<=>?@[\\]^_`{|}~'],
  4: [...RUSSIAN.toUpperCase(), ...RUSSIAN],
  5: [...LATIN.toUpperCase(), ...LATIN],
};

// Checks the progress drawn on the page; check(ok, what) collects the failures.
export async function checkProgress(page, check) {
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
    const got = Object.keys(cells).sort(),
      want = [...MODES[mode]].sort();
    check(
      JSON.stringify(got) === JSON.stringify(want),
      `mode ${mode}: cells for ${got.join('')}, not ${want.join('')}`,
    );
    if (mode === 1) {
      // ш: half its tries wrong, to the orange end; а: never wrong, blue; я: never played, grey.
      const rgb = (fill) => (/rgb\((\d+), (\d+), (\d+)\)/.exec(fill) || []).slice(1).map(Number);
      const warm = (fill) => {
        const [r, , b] = rgb(fill);
        return r - b;
      };
      check(warm(cells['ш']) > 200, `ш is not toward orange by error rate: ${cells['ш']}`);
      check(warm(cells['а']) < -100, `а is not blue by error rate: ${cells['а']}`);
      check(cells['я'] === '#d8d8d8', `я, never played, is not grey: ${cells['я']}`);
      const byTime = await page.evaluate(() => {
        const by = document.querySelector('.by-select');
        by.value = 'time';
        by.dispatchEvent(new Event('change'));
        const fill = (c) =>
          document.querySelector(`.boards .cell[data-char="${c}"]`).getAttribute('fill');
        return {slow: fill('ы'), fast: fill('а')};
      });
      check(
        warm(byTime.slow) > warm(byTime.fast),
        `by time ы is not warmer than а: ${JSON.stringify(byTime)}`,
      );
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
  // The charts by day: three, each with its dates written under it and a dot for each mode
  // played on each of the journal's days.
  const charts = await page.evaluate(() =>
    [...document.querySelectorAll('.day-chart')].map((f) => ({
      figure: f.getAttribute('data-figure'),
      dates: [...f.querySelectorAll('text.date')].map((t) => t.textContent),
      dots: f.querySelectorAll('circle').length,
    })),
  );
  check(
    JSON.stringify(charts.map((c) => c.figure)) === '["per-minute","let-in","reaction"]',
    `the charts are ${JSON.stringify(charts)}`,
  );
  for (const c of charts) {
    check(
      c.dates.length >= 2 && c.dates.every((d) => /^\d+ [а-я]+$/.test(d)),
      `${c.figure}: dates ${c.dates}`,
    );
    check(c.dots >= c.dates.length, `${c.figure}: ${c.dots} dots for ${c.dates.length} days`);
  }
  const opening = await page.evaluate(() => document.querySelector('.sentences').textContent);
  check(/^(За неделю|На этой неделе)/.test(opening), `the report opens with "${opening}"`);
  const confusion = await page.evaluate(() => document.querySelector('.confusions').textContent);
  check(confusion.includes('ш → щ'), 'no confusion ш → щ');
  const skipped = await page.evaluate(
    () => (document.querySelector('.skipped') || {}).textContent || '',
  );
  // The fixture's damaged line and its last line, cut short (the page is in Russian).
  check(
    /не удалось прочитать: 2$/.test(skipped),
    `the lines passed over are not told: "${skipped}"`,
  );
  // Nothing but Russian words and the journal's own characters: no Latin word of the
  // renderer's, no ISO date.
  const text = await page.evaluate(() => document.querySelector('.ktotam-progress').innerText);
  for (const word of ['ms', 'median', 'Backspace', 'not played', 'T00:', 'медиана'])
    check(!text.includes(word), `the Russian page says "${word}"`);
}

// At a phone's width (390 px): the sentences and the dated charts of the progress in root,
// nothing wider than the screen; the picture taken where shot names a file.
export async function checkPhone(page, check, root, shot) {
  await page.setViewport({width: 390, height: 844});
  // The page fits its picture to the new width on the resize event: measured once it has.
  await page.evaluate(
    () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))),
  );
  const phone = await page.evaluate(
    (r) => ({
      wide: document.documentElement.scrollWidth,
      sentences: document.querySelector(r + ' .sentences').textContent,
      dates: document.querySelectorAll(r + ' .day-chart text.date').length,
    }),
    root,
  );
  check(phone.wide <= 390, `on a phone the page is ${phone.wide} px wide`);
  check(phone.sentences.length > 0 && phone.dates > 0, 'on a phone no sentences or no dates');
  if (shot) await page.screenshot({path: shot, fullPage: true});
}
