// SPDX-License-Identifier: GPL-3.0-or-later
// The page around the game: loads the module once, starts a game in it (again after the game
// has ended), scales the picture, shows the layout and the end of the game, and goes full
// screen. The game itself talks to the page through the hooks in `page` (platform/web/library.js).
'use strict';

(function () {
  const root = document.documentElement;
  const stage = document.getElementById('stage');
  const screen = document.getElementById('screen');
  const canvas = document.getElementById('canvas');
  const layout = document.getElementById('layout');
  const note = document.getElementById('note');
  const noteText = document.getElementById('note-text');
  const noteDetails = document.getElementById('note-details');
  const again = document.getElementById('again');
  const loading = document.getElementById('loading');
  const fullscreenButton = document.getElementById('fullscreen');

  // The picture is 320x200 shown near the shape of 4:3, as a VGA monitor showed it (its pixels
  // 1.2 times as tall as wide), inside a border of this many of its pixels.
  const WIDTH = 320;
  const HEIGHT = 200;
  const ASPECT_HEIGHT = 240;
  const BORDER = 4;
  const TOLERANCE = 5; // percent from 4:3

  // The picture's size in device pixels, and the device pixels of one picture pixel across and
  // down: the largest pair of whole numbers, one for the columns and
  // one for the rows, within TOLERANCE of 4:3 that fits (every row then as tall as every
  // other, as in the window); where none fits, the largest whole number for 4:3; a screen too
  // small for even one gets the largest 4:3 picture that fits.
  function scales(across, down) {
    let best = null;
    for (let sy = 1; sy * (HEIGHT + 2 * BORDER) <= down; ++sy) {
      for (let sx = 1; sx * (WIDTH + 2 * BORDER) <= across; ++sx) {
        const off = Math.abs(6 * sx - 5 * sy);
        if (off * 100 > 5 * sy * TOLERANCE) continue;
        if (!best || sx * sy > best.x * best.y ||
            (sx * sy === best.x * best.y && off * best.y < best.off * sy))
          best = {x: sx, y: sy, off: off};
      }
    }
    if (best) return {width: WIDTH * best.x, height: HEIGHT * best.y, across: best.x, down: best.y};
    let scale = Math.floor(Math.min(across / (WIDTH + 2 * BORDER),
                                    down / (ASPECT_HEIGHT + 2 * BORDER)));
    if (scale < 1)
      scale = Math.max(0.25, Math.min(across / (WIDTH + 2 * BORDER),
                                      down / (ASPECT_HEIGHT + 2 * BORDER)));
    return {width: WIDTH * scale, height: ASPECT_HEIGHT * scale, across: scale, down: scale};
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const style = getComputedStyle(stage);
    const gap = parseFloat(style.rowGap) || 0;
    let width = stage.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    // Everything else the stage shows (the title, the lines of keys and switches) stands above
    // or below the picture; the stage is the window's height (more only with the journal's
    // panel open, below the picture).
    let height = document.documentElement.clientHeight - parseFloat(style.paddingTop) -
                 parseFloat(style.paddingBottom);
    for (const child of stage.children) {
      const shown = getComputedStyle(child);
      if (child === screen || shown.display === 'none') continue;
      height -= child.offsetHeight + parseFloat(shown.marginTop) + parseFloat(shown.marginBottom) + gap;
    }
    // In device pixels: the picture, and the border's width at the sides and at top and bottom.
    const size = scales(width * ratio, height * ratio);
    canvas.style.width = size.width / ratio + 'px';
    canvas.style.height = size.height / ratio + 'px';
    screen.style.padding = `${BORDER * size.down / ratio}px ${BORDER * size.across / ratio}px`;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
  }

  // Typing goes to the game: the picture takes the focus on the first click or key, and
  // buttons give it back once pressed.
  function focusGame() {
    if (note.hidden) canvas.focus({preventScroll: true});
  }

  const lines = [];
  const page = {
    canvas: canvas,
    layout(russian) {
      const name = russian ? 'РУС' : 'LAT';
      layout.textContent = name;
      root.dataset.layout = name;
    },
    border(colour) {
      screen.style.backgroundColor = colour;
    },
    console(line) {
      lines.push(line);
    },
    recordsSaved() {
      root.dataset.recordsSaved = String(Number(root.dataset.recordsSaved) + 1);
    },
    toggleFullscreen: toggleFullscreen,
    ended(status) {
      ended(status === 0 ? '' : lines.join('\n'));
    },
  };

  function ended(details) {
    root.dataset.state = 'ended';
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    noteText.textContent = details ? 'Игра остановилась.' : 'Игра окончена. Спасибо за игру!';
    noteDetails.textContent = details;
    noteDetails.hidden = !details;
    note.hidden = false;
    window.KtotamPanel.show();
    again.focus({preventScroll: true});
  }

  // The module's files are fetched once: every game after the first starts from them without
  // the network.
  const files = Promise.all(['ktotam.wasm', 'ktotam.data'].map((name) =>
    fetch(name).then((response) => {
      if (!response.ok) throw new Error(name + ': ' + response.status);
      return response.arrayBuffer();
    })));

  async function start() {
    let wasm, data;
    try {
      [wasm, data] = await files;
    } catch (error) {
      loading.textContent = 'Не удалось загрузить игру. Откройте страницу через веб-сервер ' +
                            '(например, python3 -m http.server).';
      console.error(error);
      return;
    }
    lines.length = 0;
    note.hidden = true;
    loading.hidden = true;
    root.dataset.state = 'running';
    page.layout(false);
    focusGame();
    window.KtotamPanel.hide();
    createKtotam({
      page: page,
      arguments: document.getElementById('practice').checked ? ['--practice'] : [],
      wasmBinary: wasm,
      getPreloadedPackage: () => data.slice(0),
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      onAbort: (what) => ended(String(what || 'abort')),
    }).then((module) => window.KtotamPanel.attach(module));
  }

  again.addEventListener('click', () => {
    start();
  });
  fullscreenButton.addEventListener('click', () => {
    toggleFullscreen();
    focusGame();
  });
  window.addEventListener('pointerdown', (event) => {
    if (event.target.closest('button')) return;
    focusGame();
  });
  window.addEventListener('keydown', () => {
    if (document.activeElement !== canvas && document.activeElement.tagName !== 'BUTTON')
      focusGame();
  }, true);
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();
  start();
})();
