// SPDX-License-Identifier: GPL-3.0-or-later
// The page around the game: loads the module once, starts a game in it (again after the game
// has ended), scales the picture, shows the layout, the end of the game and what the browser
// will not keep, goes full screen, and has the service worker keep the page for play without
// the network. The game itself talks to the page through the hooks in `page`
// (platform/web/library.js).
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
  const recordsNote = document.getElementById('records-note');
  const keyboardNote = document.getElementById('keyboard-note');
  // The build the page belongs to (web/stamp.cmake): its files are asked for by it, so a cache
  // never mixes two builds.
  const build = root.dataset.build;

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
  // With the helpers' strip under the picture (the canvas then has its rows too) both must fit,
  // and where no pair does, both go at one whole number for columns and rows.
  function scales(across, down) {
    const rows = canvas.height;
    let best = null;
    for (let sy = 1; sy * (rows + 2 * BORDER) <= down; ++sy) {
      for (let sx = 1; sx * (WIDTH + 2 * BORDER) <= across; ++sx) {
        const off = Math.abs(6 * sx - 5 * sy);
        if (off * 100 > 5 * sy * TOLERANCE) continue;
        if (
          !best ||
          sx * sy > best.x * best.y ||
          (sx * sy === best.x * best.y && off * best.y < best.off * sy)
        )
          best = {x: sx, y: sy, off: off};
      }
    }
    if (best) return {width: WIDTH * best.x, height: rows * best.y, across: best.x, down: best.y};
    if (rows > HEIGHT) {
      const fits = Math.min(across / (WIDTH + 2 * BORDER), down / (rows + 2 * BORDER));
      const whole = fits >= 1 ? Math.floor(fits) : Math.max(0.25, fits);
      return {width: WIDTH * whole, height: rows * whole, across: whole, down: whole};
    }
    let scale = Math.floor(
      Math.min(across / (WIDTH + 2 * BORDER), down / (ASPECT_HEIGHT + 2 * BORDER)),
    );
    if (scale < 1)
      scale = Math.max(
        0.25,
        Math.min(across / (WIDTH + 2 * BORDER), down / (ASPECT_HEIGHT + 2 * BORDER)),
      );
    return {width: WIDTH * scale, height: ASPECT_HEIGHT * scale, across: scale, down: scale};
  }

  // The room the picture has in one arrangement of the page: 'stacked' (the title above it,
  // the lines of keys and the journal's bar under it) or 'side' (all of them in a column
  // beside it, where the screen is wide: on 1920x1080 the lines above and under would cost
  // the picture a size step).
  function room(arrangement) {
    stage.dataset.arrangement = arrangement;
    const style = getComputedStyle(stage);
    const gap = parseFloat(style.rowGap) || 0;
    const columnGap = parseFloat(style.columnGap) || 0;
    const across =
      stage.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    let width = across;
    // The screen's height (the stage grows past it when the journal's panel opens under the
    // game, and the page scrolls), less what stays on the screen with the picture.
    const shown = document.fullscreenElement === stage ? stage : root;
    let height =
      shown.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
    for (const part of stage.children) {
      if (part === screen || part.id === 'progress-panel' || part.hidden) continue;
      const partStyle = getComputedStyle(part);
      if (partStyle.display === 'none' || partStyle.position === 'absolute') continue;
      if (arrangement === 'side') width = Math.min(width, across - part.offsetWidth - columnGap);
      else height -= part.offsetHeight + gap;
    }
    return {width, height};
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    // In device pixels: the picture, and the border's width at the sides and at top and bottom.
    const sized = (arrangement) => {
      const r = room(arrangement);
      return scales(r.width * ratio, r.height * ratio);
    };
    const stacked = sized('stacked');
    const side = sized('side');
    const size = side.width * side.height > stacked.width * stacked.height ? side : stacked;
    stage.dataset.arrangement = size === side ? 'side' : 'stacked';
    canvas.style.width = size.width / ratio + 'px';
    canvas.style.height = size.height / ratio + 'px';
    screen.style.padding = `${(BORDER * size.down) / ratio}px ${(BORDER * size.across) / ratio}px`;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
  }

  // Typing goes to the game: the picture takes the focus on the first click or key, and
  // buttons give it back once pressed. Tab and Shift+Tab move the focus from it to the page's
  // controls and back, as on any page: the game takes no Tab.
  function focusGame() {
    if (note.hidden) canvas.focus({preventScroll: true});
  }

  // The page's controls keep the focus a key finds them with: Space ticks a box, Enter presses
  // a button.
  function onControl(element) {
    return !!(
      element &&
      element !== canvas &&
      element.closest &&
      element.closest('button, a, input, select, textarea, summary, #progress-panel')
    );
  }

  // What the screen says, for a screen reader: each screen's text as it appears and the game's
  // short lines, one entry each in the polite log (the last few kept). A screen's text waits
  // SCREEN_SETTLE_MS before it is added, and a newer one in that time takes its place: a screen
  // drawn in steps (the results, line by line) is read once, whole.
  const spoken = document.getElementById('spoken');
  const SPOKEN_KEPT = 4;
  const SCREEN_SETTLE_MS = 250;
  let screenTimer = 0;
  function addSpoken(text) {
    const line = document.createElement('p');
    line.textContent = text;
    spoken.appendChild(line);
    while (spoken.childElementCount > SPOKEN_KEPT) spoken.firstElementChild.remove();
  }
  function say(text, screenText = false) {
    if (!screenText) {
      addSpoken(text);
      return;
    }
    clearTimeout(screenTimer);
    screenTimer = setTimeout(() => addSpoken(text), SCREEN_SETTLE_MS);
  }

  const lines = [];
  // What the browser has not kept of this visit's games: 'records', 'journal'.
  const notKept = new Set();
  // The helpers' boxes, remembered in the browser: all helpers, or the keyboard after a
  // mistake only (which ticks the first; the first unticked unticks it).
  const hintsBox = document.getElementById('hints');
  const mistakesBox = document.getElementById('hints-mistakes');
  const HINTS_KEY = 'ktotam.hints';
  function rememberHints(event) {
    if (event.target === mistakesBox && mistakesBox.checked) hintsBox.checked = true;
    if (!hintsBox.checked) mistakesBox.checked = false;
    try {
      localStorage.setItem(
        HINTS_KEY,
        hintsBox.checked ? (mistakesBox.checked ? 'mistakes' : 'all') : 'off',
      );
    } catch (error) {
      console.warn('ktotam: the helpers are not remembered', error);
    }
  }
  {
    let kept = null;
    try {
      kept = localStorage.getItem(HINTS_KEY);
    } catch (error) {
      console.warn('ktotam: the helpers are not remembered', error);
    }
    hintsBox.checked = kept === 'all' || kept === 'mistakes';
    mistakesBox.checked = kept === 'mistakes';
    hintsBox.addEventListener('change', rememberHints);
    mistakesBox.addEventListener('change', rememberHints);
  }

  // The game's command line from the page's boxes, for each game started.
  function gameArguments() {
    const args = [];
    if (document.getElementById('practice').checked) args.push('--practice');
    if (document.getElementById('lessons').checked) args.push('--lessons');
    if (hintsBox.checked) args.push(mistakesBox.checked ? '--hints=mistakes' : '--hints');
    return args.concat(playerArguments());
  }

  const page = {
    canvas: canvas,
    layout(russian) {
      const name = russian ? 'РУС' : 'LAT';
      if (root.dataset.state === 'running' && root.dataset.layout !== name) say('Буквы: ' + name);
      layout.textContent = name;
      root.dataset.layout = name;
    },
    say: say,
    // What kind of games these are (a lesson, practice) and what was not kept, as a window's
    // title has it.
    notice(text) {
      document.title = text ? 'Кто там? — ' + text : 'Кто там?';
    },
    border(colour) {
      screen.style.backgroundColor = colour;
    },
    rows() {
      fit();
    },
    console(line) {
      lines.push(line);
    },
    recordsSaved() {
      root.dataset.recordsSaved = String(Number(root.dataset.recordsSaved) + 1);
    },
    // The browser keeps no records for the page ('memory'), or a save could not be written
    // ('failed'; lost says what: 'records', 'journal'): the game goes on, and the line under the
    // picture says what is lost.
    recordsNote(what, lost) {
      if (root.dataset.records === 'memory') return;
      for (const part of lost || []) notKept.add(part);
      root.dataset.records = what;
      const said = [];
      if (what === 'memory') {
        said.push(
          'Рекорды не сохранятся: этот браузер не даёт странице хранилища (IndexedDB). ' +
            'Играть можно, но таблица рекордов пропадёт, когда страницу закроют.',
        );
      } else {
        if (notKept.has('records'))
          said.push(
            'Рекорд не удалось сохранить в этом браузере: таблица рекордов пропадёт, ' +
              'когда страницу закроют.',
          );
        if (notKept.has('journal'))
          said.push(
            'Игру не удалось записать в журнал успехов в этом браузере (хранилище ' +
              'полно или недоступно): её не будет в «Успехах», когда страницу закроют.',
          );
      }
      recordsNote.textContent = said.join(' ');
      recordsNote.hidden = false;
      fit();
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

  // A file of the game that did not come: which one, and why, in the player's words.
  class Missing extends Error {
    constructor(name, why) {
      super(name + ': ' + why);
      this.file = name;
      this.why = why;
    }
  }

  function fetchFile(name) {
    return fetch(name + '?v=' + build).then(
      (response) => {
        if (!response.ok)
          throw new Missing(
            name,
            'сервер ответил ' +
              response.status +
              (response.statusText ? ' (' + response.statusText + ')' : ''),
          );
        return response.arrayBuffer();
      },
      () => {
        throw new Missing(name, 'нет связи с сервером');
      },
    );
  }

  // «Кто играет?»: the name is kept in the browser's storage for the next visit, and every game
  // started goes to the journal under it. A name the journal would not keep (control characters,
  // too long) is left out rather than refused at start.
  const player = document.getElementById('player');
  const PLAYER_KEY = 'ktotam.player';
  try {
    player.value = localStorage.getItem(PLAYER_KEY) || '';
  } catch (error) {
    console.warn("ktotam: the player's name is not remembered", error);
  }
  player.addEventListener('change', () => {
    try {
      localStorage.setItem(PLAYER_KEY, player.value.trim());
    } catch (error) {
      console.warn("ktotam: the player's name is not remembered", error);
    }
  });
  function playerArguments() {
    const name = player.value.trim();
    // eslint-disable-next-line no-control-regex
    if (!name || [...name].length > 40 || /[\u0000-\u001f\u007f-\u009f\ufffd]/.test(name))
      return [];
    return ['--player', name];
  }

  function cannotLoad(error) {
    console.error(error);
    if (location.protocol === 'file:') {
      loading.textContent =
        'Не удалось загрузить игру: страницу с диска браузер не даёт ' +
        'загрузить. Откройте её через веб-сервер (например, python3 -m http.server).';
    } else if (error instanceof Missing) {
      loading.textContent =
        'Не удалось загрузить игру: файл ' + error.file + ' не получен — ' + error.why + '.';
    } else {
      loading.textContent = 'Не удалось загрузить игру: ' + error.message;
    }
    root.dataset.state = 'failed';
  }

  // The module's files are fetched once: every game after the first starts from them without
  // the network.
  const files = Promise.all([fetchFile('ktotam.wasm'), fetchFile('ktotam.data')]);

  // The sound and the voice, each remembered for the next visit. Their file is larger than the
  // art and the game together, so it is fetched only once one of them is chosen; where it does
  // not come, the game plays silently.
  const hearing = ['sound', 'voice'].map((id) => document.getElementById(id));
  let sounds = null;
  function soundFile() {
    if (!sounds) sounds = fetchFile('ktotam.snd').catch(() => (sounds = null));
    return sounds;
  }
  for (const box of hearing) {
    try {
      box.checked = localStorage.getItem('ktotam-' + box.id) === '1';
    } catch (e) {
      // Storage refused (a private window, a policy): the box starts unchecked.
    }
    box.addEventListener('change', () => {
      try {
        localStorage.setItem('ktotam-' + box.id, box.checked ? '1' : '0');
      } catch (e) {
        // Not remembered, but still in force for the next game.
      }
      if (box.checked) soundFile();
    });
  }
  // The helpers come with the sounds too.
  const wantsSound = () => hintsBox.checked || hearing.some((box) => box.checked);
  hintsBox.addEventListener('change', () => wantsSound() && soundFile());
  if (wantsSound()) soundFile();

  async function start() {
    let wasm, data;
    try {
      [wasm, data] = await files;
      // The script tag of the module says nothing of why it failed.
      if (typeof createKtotam !== 'function')
        throw new Missing('ktotam.js', 'сервер его не отдал или нет связи с сервером');
    } catch (error) {
      cannotLoad(error);
      return;
    }
    lines.length = 0;
    note.hidden = true;
    loading.hidden = true;
    page.layout(false);
    root.dataset.state = 'running';
    clearTimeout(screenTimer);
    spoken.textContent = '';
    focusGame();
    window.KtotamPanel.hide();
    const options = gameArguments();
    const heard = wantsSound() ? await soundFile() : null;
    if (heard) for (const box of hearing) if (box.checked) options.push('--' + box.id);
    createKtotam({
      page: page,
      arguments: options,
      preRun: heard
        ? [
            (module) => {
              module.FS.mkdirTree('/data');
              module.FS.writeFile('/data/ktotam.snd', new Uint8Array(heard));
            },
          ]
        : [],
      wasmBinary: wasm,
      getPreloadedPackage: () => data.slice(0),
      print: (text) => console.log(text),
      // A game without sound plays on: its note is no error of the page.
      printErr: (text) =>
        text.startsWith('ktotam: no sound:') ? console.warn(text) : console.error(text),
      onAbort: (what) => ended(String(what || 'abort')),
    }).then((module) => window.KtotamPanel.attach(module));
  }

  again.addEventListener('click', () => {
    start();
  });
  // The journal's switches, kept in the browser from one visit to the next: a change applies
  // to the next game however it starts, «Играть снова» or «Д» at the question (the running
  // module is told; the game reads it when its next game starts).
  const switches = [
    {box: document.getElementById('practice'), kept: 'ktotam.practice'},
    {box: document.getElementById('lessons'), kept: 'ktotam.lessons'},
  ];
  function kept(key) {
    try {
      return localStorage.getItem(key) === '1';
    } catch {
      return false; // storage refused (private mode, blocked): the box starts unticked
    }
  }
  for (const s of switches) {
    s.box.checked = kept(s.kept);
    s.box.addEventListener('change', () => {
      try {
        localStorage.setItem(s.kept, s.box.checked ? '1' : '0');
      } catch {
        // Not kept for the next visit; this one still has it.
      }
      const module = window.KtotamPanel.module;
      if (module && module._page_switches)
        module._page_switches(switches[0].box.checked ? 1 : 0, switches[1].box.checked ? 1 : 0);
    });
  }
  fullscreenButton.addEventListener('click', () => {
    toggleFullscreen();
    focusGame();
  });
  window.addEventListener('pointerdown', (event) => {
    if (onControl(event.target) || event.target.closest('label')) return;
    focusGame();
  });
  let sawKey = false;
  window.addEventListener(
    'keydown',
    (event) => {
      sawKey = true;
      keyboardNote.hidden = true;
      if (
        event.key !== 'Tab' &&
        document.activeElement !== canvas &&
        !onControl(document.activeElement)
      )
        focusGame();
    },
    true,
  );
  // A touch before any key: a phone or a tablet without a keyboard, where nothing the player
  // can do reaches the game. The note lies over the picture, so the tap that brought it still
  // lands on what was under the finger.
  window.addEventListener(
    'pointerdown',
    (event) => {
      if (sawKey || event.pointerType !== 'touch' || !keyboardNote.hidden) return;
      keyboardNote.hidden = false;
    },
    true,
  );
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();
  start();

  // Kept for play without the network, once the game's files have come.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    files.then(
      () =>
        navigator.serviceWorker
          .register('service-worker.js')
          .catch((error) => console.warn('ktotam: the page is not kept for play offline', error)),
      () => {},
    );
  }
})();
