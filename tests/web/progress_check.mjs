// SPDX-License-Identifier: GPL-3.0-or-later
// What the report page and the web page's «Успехи» panel must both draw from the known journal
// (journal_fixture.jsonl): for each of the five modes a keyboard heatmap with a cell for every
// character of the mode and none for any other, played characters coloured by error rate and
// then by reaction time, the charts, the confusions and the lines passed over.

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
      // ш: half its tries wrong, yellow to red; а: never wrong, green; я: never played, grey.
      const hue = (fill) => Number((/hsl\((\d+)/.exec(fill) || [])[1]);
      check(hue(cells['ш']) <= 60, `ш is not yellow to red by error rate: ${cells['ш']}`);
      check(hue(cells['а']) > 100, `а is not green by error rate: ${cells['а']}`);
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
        hue(byTime.slow) < hue(byTime.fast),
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
  const lines = await page.evaluate(() => document.querySelectorAll('.chart polyline').length);
  check(lines >= 6, `the charts hold ${lines} lines, not one per mode played in each`);
  const confusion = await page.evaluate(() => document.querySelector('.confusions').textContent);
  check(confusion.includes('ш → щ'), 'no confusion ш → щ');
  const skipped = await page.evaluate(
    () => (document.querySelector('.skipped') || {}).textContent || '',
  );
  // The fixture's damaged line and its last line, cut short (the page is in Russian).
  check(
    skipped.includes('повреждённых 1') && skipped.includes('оборванных 1'),
    `the lines passed over are not told: "${skipped}"`,
  );
}
