// SPDX-License-Identifier: GPL-3.0-or-later
// «Кто там?» progress: draws a journal's summary (as ktotam --stats --json gives it) into an
// element: totals, keyboard heatmaps of the ЙЦУКЕН and QWERTY layouts by error rate or by
// reaction time, progress charts, confusions and the last games. The report page and the
// web page's «Успехи» panel both use it.
(function (global) {
  'use strict';

  var SVG = 'http://www.w3.org/2000/svg';

  var WORDS = {
    en: {
      title: 'Progress',
      none: 'No games in the journal yet.',
      games: 'Games',
      best: 'best',
      letIn: 'let in',
      taken: 'taken away',
      // The game's names of its modes, which the build writes in (as below).
      modes: [/* @MODE_NAMES_ENGLISH@ */],
      heatmap: 'Keys',
      byError: 'error rate',
      byTime: 'reaction time',
      mode: 'Mode',
      noData: 'not played yet',
      errors: 'wrong',
      median: 'median',
      progress: 'Score per game',
      reaction: 'Median reaction time (ms)',
      confusions: 'Confusions (expected → typed)',
      recent: 'Last games',
      hardest: 'The hardest characters',
      trend: 'Trend',
      week: 'last 7 days',
      earlier: 'before',
      accuracy: 'let in',
      meanScore: 'mean score',
      ended: {won: 'won', backspace: 'Backspace', quit: 'quit'},
      record: 'record',
      practice: 'practice',
      skipped: 'Lines passed over: ',
      damaged: 'damaged',
      foreign: 'foreign',
      truncated: 'cut short',
      when: 'When',
      score: 'Score',
      how: 'End',
      player: 'Player: ',
      unnamed: "Games without a player's name",
    },
    ru: {
      title: 'Успехи',
      none: 'В дневнике пока нет игр.',
      games: 'Игры',
      best: 'лучший',
      letIn: 'впущено',
      taken: 'унесено',
      modes: [/* @MODE_NAMES_RUSSIAN@ */],
      heatmap: 'Клавиши',
      byError: 'доля ошибок',
      byTime: 'время ответа',
      mode: 'Режим',
      noData: 'ещё не было',
      errors: 'ошибок',
      median: 'медиана',
      progress: 'Очки за игру',
      reaction: 'Медиана времени ответа (мс)',
      confusions: 'Путаницы (нужно → нажато)',
      recent: 'Последние игры',
      hardest: 'Самые трудные знаки',
      trend: 'Как идут дела',
      week: 'последние 7 дней',
      earlier: 'раньше',
      accuracy: 'впущено',
      meanScore: 'средние очки',
      ended: {won: 'победа', backspace: 'Backspace', quit: 'выход'},
      record: 'рекорд',
      practice: 'тренировка',
      skipped: 'Пропущено строк: ',
      damaged: 'повреждённых',
      foreign: 'чужих',
      truncated: 'оборванных',
      when: 'Когда',
      score: 'Очки',
      how: 'Конец',
      player: 'Игрок: ',
      unnamed: 'Игры без имени игрока',
    },
  };

  // The keys of the two layouts, row by row: each key the character it types alone, then
  // with Shift; on the ЙЦУКЕН board a key without a Russian letter types as on QWERTY. The
  // build writes the rows from the game's own keyboard table.
  var LAYOUTS = {
    jcuken: {name: 'ЙЦУКЕН', rows: [/* @JCUKEN_ROWS@ */]},
    qwerty: {name: 'QWERTY', rows: [/* @QWERTY_ROWS@ */]},
  };
  // Which layout a mode's characters are typed on.
  var MODE_LAYOUT = {1: 'jcuken', 2: 'qwerty', 3: 'qwerty', 4: 'jcuken', 5: 'qwerty'};

  function el(tag, attrs, text) {
    var e = document.createElement(tag);
    for (var k in attrs || {}) e.setAttribute(k, attrs[k]);
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function svg(tag, attrs, text) {
    var e = document.createElementNS(SVG, tag);
    for (var k in attrs || {}) e.setAttribute(k, attrs[k]);
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // Green for easy, through yellow, to red for hard; t from 0 to 1.
  function heat(t) {
    t = Math.max(0, Math.min(1, t));
    var hue = 120 * (1 - t);
    return 'hsl(' + hue.toFixed(0) + ', 75%, ' + (55 - 10 * t).toFixed(0) + '%)';
  }
  var SLOW_MS = 2000; // a reaction this slow is as red as it gets

  function cellValue(stat, by) {
    if (!stat || !stat.shown) return null;
    if (by === 'time') return stat.median_ms < 0 ? null : stat.median_ms / SLOW_MS;
    return stat.error_rate;
  }

  function title(stat, ch, w) {
    if (!stat || !stat.shown) return ch + ': ' + w.noData;
    return (
      ch +
      ': ' +
      w.errors +
      ' ' +
      Math.round(100 * stat.error_rate) +
      '%, ' +
      w.median +
      ' ' +
      (stat.median_ms < 0 ? '—' : stat.median_ms + ' ms') +
      ', ×' +
      stat.shown
    );
  }

  // One keyboard: every key a rectangle; the characters of the mode are cells, coloured by
  // the chosen measure (a key with both cases in the mode is split in two cells).
  function keyboard(layoutName, modeChars, chars, by, w) {
    var layout = LAYOUTS[layoutName];
    var KEY = 40,
      GAP = 4,
      width = 14 * (KEY + GAP),
      height = 4 * (KEY + GAP) + 24;
    var s = svg('svg', {
      viewBox: '0 0 ' + width + ' ' + height,
      class: 'keyboard',
      'data-layout': layoutName,
      role: 'img',
      'aria-label': layout.name,
    });
    s.appendChild(svg('text', {x: 0, y: 16, class: 'kb-name'}, layout.name));
    var wanted = {};
    modeChars.forEach(function (c) {
      wanted[c] = true;
    });
    layout.rows.forEach(function (row, r) {
      row.forEach(function (key, k) {
        var x = r * (KEY / 2) + k * (KEY + GAP),
          y = 24 + r * (KEY + GAP);
        var lower = key.charAt(0),
          upper = key.charAt(1);
        var parts = [lower, upper].filter(function (c) {
          return wanted[c];
        });
        var g = svg('g', {class: 'key'});
        g.appendChild(svg('rect', {x: x, y: y, width: KEY, height: KEY, rx: 5, class: 'key-face'}));
        parts.forEach(function (c, i) {
          var h = KEY / parts.length;
          var v = cellValue(chars[c], by);
          var cell = svg('rect', {
            x: x,
            y: y + i * h,
            width: KEY,
            height: h,
            rx: 5,
            class: 'cell',
            'data-char': c,
            fill: v === null ? '#d8d8d8' : heat(v),
          });
          cell.appendChild(svg('title', {}, title(chars[c], c, w)));
          g.appendChild(cell);
          g.appendChild(
            svg('text', {x: x + KEY / 2, y: y + i * h + h / 2 + 5, class: 'cell-label'}, c),
          );
        });
        if (!parts.length)
          g.appendChild(
            svg(
              'text',
              {x: x + KEY / 2, y: y + KEY / 2 + 5, class: 'key-label'},
              upper === upper.toLowerCase() ? lower : upper,
            ),
          );
        s.appendChild(g);
      });
    });
    return s;
  }

  // A line chart of points (x from 0 to n-1) in several series.
  function chart(series, label) {
    var W = 560,
      H = 180,
      L = 40,
      B = 20;
    var s = svg('svg', {
      viewBox: '0 0 ' + W + ' ' + H,
      class: 'chart',
      role: 'img',
      'aria-label': label,
    });
    var max = 1,
      n = 1;
    series.forEach(function (se) {
      se.values.forEach(function (v) {
        if (v > max) max = v;
      });
      n = Math.max(n, se.values.length);
    });
    s.appendChild(svg('line', {x1: L, y1: H - B, x2: W, y2: H - B, class: 'axis'}));
    s.appendChild(svg('line', {x1: L, y1: 0, x2: L, y2: H - B, class: 'axis'}));
    s.appendChild(svg('text', {x: L - 4, y: 12, class: 'tick'}, String(Math.round(max))));
    s.appendChild(svg('text', {x: L - 4, y: H - B, class: 'tick'}, '0'));
    series.forEach(function (se) {
      var pts = se.values.map(function (v, i) {
        var x = L + (n === 1 ? 0 : (i * (W - L - 8)) / (n - 1));
        var y = H - B - (v / max) * (H - B - 8);
        return x.toFixed(1) + ',' + y.toFixed(1);
      });
      if (pts.length === 1) pts.push(pts[0]);
      s.appendChild(
        svg('polyline', {
          points: pts.join(' '),
          class: 'series',
          stroke: se.colour,
          'data-mode': se.mode,
        }),
      );
      // Each game (or run of games) a dot, so that a single one shows too.
      pts.slice(0, se.values.length).forEach(function (p) {
        var xy = p.split(',');
        s.appendChild(svg('circle', {cx: xy[0], cy: xy[1], r: 3, fill: se.colour}));
      });
    });
    return s;
  }
  var MODE_COLOURS = ['#c0392b', '#2471a3', '#7d3c98', '#d68910', '#148f77'];

  function table(head, rows, cls) {
    var t = el('table', {class: cls || ''});
    var tr = el('tr');
    head.forEach(function (h) {
      tr.appendChild(el('th', {}, h));
    });
    t.appendChild(tr);
    rows.forEach(function (r) {
      var row = el('tr');
      r.forEach(function (c) {
        row.appendChild(el('td', {}, String(c)));
      });
      t.appendChild(row);
    });
    return t;
  }

  function localTime(iso) {
    var d = new Date(iso);
    if (isNaN(d.getTime())) return iso;
    function two(v) {
      return (v < 10 ? '0' : '') + v;
    }
    return (
      d.getFullYear() +
      '-' +
      two(d.getMonth() + 1) +
      '-' +
      two(d.getDate()) +
      ' ' +
      two(d.getHours()) +
      ':' +
      two(d.getMinutes())
    );
  }

  // Draws summary into root (emptied first). options.lang: 'ru' or 'en'. A summary of several
  // players (its "players") is drawn as one part for each, under the player's name.
  function render(root, summary, options) {
    options = options || {};
    var w = WORDS[options.lang === 'en' ? 'en' : 'ru'];
    while (root.firstChild) root.removeChild(root.firstChild);
    root.classList.add('ktotam-progress');
    root.appendChild(el('h2', {}, w.title));
    var parts = summary && summary.players ? summary.players : [summary];
    parts.forEach(function (part) {
      var box = el('section', {class: 'player'});
      if (part && 'player' in part) {
        var name = part.player === null ? w.unnamed : w.player + part.player;
        box.setAttribute('data-player', part.player === null ? '' : part.player);
        box.appendChild(el('h2', {class: 'player-name'}, name));
      }
      renderPlayer(box, part, options, w);
      root.appendChild(box);
    });
  }

  // One player's summary (or the whole journal's) into root.
  function renderPlayer(root, summary, options, w) {
    if (!summary || !summary.games) {
      root.appendChild(el('p', {class: 'none'}, w.none));
      return;
    }
    var played = summary.modes.filter(function (m) {
      return m.games > 0;
    });

    // Totals.
    root.appendChild(
      table(
        [w.mode, w.games, w.best, w.letIn, w.taken],
        played.map(function (m) {
          return [w.modes[m.mode - 1], m.games, m.best, m.caught, m.missed];
        }),
        'totals',
      ),
    );

    // The heatmap, its mode and its measure.
    var section = el('section', {class: 'heatmap'});
    section.appendChild(el('h3', {}, w.heatmap));
    var controls = el('div', {class: 'controls'});
    var modeSelect = el('select', {class: 'mode-select', 'aria-label': w.mode});
    summary.modes.forEach(function (m) {
      var o = el('option', {value: String(m.mode)}, w.modes[m.mode - 1] + (m.games ? '' : ' —'));
      modeSelect.appendChild(o);
    });
    var start =
      options.mode ||
      (played.length
        ? played.reduce(function (a, b) {
            return b.games > a.games ? b : a;
          }).mode
        : 1);
    modeSelect.value = String(start);
    var bySelect = el('select', {class: 'by-select', 'aria-label': w.heatmap});
    bySelect.appendChild(el('option', {value: 'error'}, w.byError));
    bySelect.appendChild(el('option', {value: 'time'}, w.byTime));
    if (options.by) bySelect.value = options.by;
    controls.appendChild(modeSelect);
    controls.appendChild(bySelect);
    section.appendChild(controls);
    var boards = el('div', {class: 'boards'});
    section.appendChild(boards);
    var legend = el('div', {class: 'legend'});
    section.appendChild(legend);
    function drawBoards() {
      while (boards.firstChild) boards.removeChild(boards.firstChild);
      var mode = Number(modeSelect.value);
      var chars = summary.modes[mode - 1].characters;
      var first = MODE_LAYOUT[mode],
        other = first === 'jcuken' ? 'qwerty' : 'jcuken';
      boards.setAttribute('data-mode', String(mode));
      boards.appendChild(keyboard(first, chars, summary.chars, bySelect.value, w));
      boards.appendChild(keyboard(other, chars, summary.chars, bySelect.value, w));
      legend.textContent = bySelect.value === 'time' ? '0 ms … ' + SLOW_MS + ' ms' : '0% … 100%';
    }
    modeSelect.addEventListener('change', drawBoards);
    bySelect.addEventListener('change', drawBoards);
    drawBoards();
    root.appendChild(section);

    // Progress over time.
    var prog = el('section', {class: 'progress'});
    prog.appendChild(el('h3', {}, w.progress));
    var scoreSeries = [],
      reactionSeries = [];
    for (var m = 1; m <= 5; ++m) {
      var points = summary.progress.filter(function (p) {
        return p.mode === m;
      });
      if (!points.length) continue;
      scoreSeries.push({
        mode: m,
        colour: MODE_COLOURS[m - 1],
        values: points.map(function (p) {
          return p.score;
        }),
      });
      reactionSeries.push({
        mode: m,
        colour: MODE_COLOURS[m - 1],
        values: points.map(function (p) {
          return Math.max(0, p.median_ms);
        }),
      });
    }
    prog.appendChild(chart(scoreSeries, w.progress));
    var key = el('div', {class: 'series-key'});
    scoreSeries.forEach(function (se) {
      var k = el('span', {}, w.modes[se.mode - 1]);
      k.style.borderColor = se.colour;
      key.appendChild(k);
    });
    prog.appendChild(key);
    prog.appendChild(el('h3', {}, w.reaction));
    prog.appendChild(chart(reactionSeries, w.reaction));
    root.appendChild(prog);

    // The hardest, the confusions, the trend, the last games.
    var lists = el('section', {class: 'lists'});
    lists.appendChild(el('h3', {}, w.hardest));
    lists.appendChild(
      table(
        [' ', w.errors, w.median],
        summary.hardest.map(function (h) {
          return [
            h.char,
            Math.round(100 * h.error_rate) + '%',
            h.median_ms < 0 ? '—' : h.median_ms + ' ms',
          ];
        }),
        'hardest',
      ),
    );
    lists.appendChild(el('h3', {}, w.confusions));
    lists.appendChild(
      table(
        [' ', '×'],
        summary.confusions.map(function (c) {
          return [c.expected + ' → ' + c.typed, c.count];
        }),
        'confusions',
      ),
    );
    lists.appendChild(el('h3', {}, w.trend));
    lists.appendChild(
      table(
        ['', w.games, w.accuracy, w.median, w.meanScore],
        [
          ['week', w.week],
          ['earlier', w.earlier],
        ].map(function (p) {
          var t = summary.trend[p[0]];
          return [
            p[1],
            t.games,
            Math.round(100 * t.accuracy) + '%',
            t.median_ms < 0 ? '—' : t.median_ms + ' ms',
            t.mean_score,
          ];
        }),
        'trend',
      ),
    );
    lists.appendChild(el('h3', {}, w.recent));
    lists.appendChild(
      table(
        [w.when, w.mode, w.score, w.letIn, w.taken, w.how],
        summary.recent.map(function (g) {
          var how = w.ended[g.ended] || g.ended;
          if (g.record) how += ', ' + w.record;
          if (g.practice) how += ', ' + w.practice;
          return [localTime(g.started), w.modes[g.mode - 1], g.score, g.caught, g.missed, how];
        }),
        'recent',
      ),
    );
    var sk = summary.skipped;
    if (sk && sk.damaged + sk.foreign + sk.truncated > 0)
      lists.appendChild(
        el(
          'p',
          {class: 'skipped'},
          w.skipped +
            w.damaged +
            ' ' +
            sk.damaged +
            ', ' +
            w.foreign +
            ' ' +
            sk.foreign +
            ', ' +
            w.truncated +
            ' ' +
            sk.truncated,
        ),
      );
    root.appendChild(lists);
  }

  global.KtotamProgress = {render: render, layouts: LAYOUTS};
})(typeof window !== 'undefined' ? window : this);
