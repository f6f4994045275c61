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
      noData: 'no data',
      errors: 'wrong',
      median: 'usual time',
      ms: 'ms',
      perMinute: 'Correct characters per minute of play',
      letInShare: 'Visitors let in (%)',
      reaction: 'Usual time to the right key (ms)',
      keysWeek: 'Keys this week and before',
      thisWeek: 'this week',
      weekNone: 'No games this week.',
      weekSaid: function (who, share, diff, before) {
        var s =
          (who ? 'This week ' + who + ' let in ' : 'This week the player let in ') +
          share +
          '% of the visitors';
        if (diff === null)
          return s + (before ? '' : '; there are no games from before to compare') + '.';
        if (diff === 0) return s + ', as many as before.';
        return s + ', ' + Math.abs(diff) + '% ' + (diff > 0 ? 'more' : 'fewer') + ' than before.';
      },
      bestSaid: function (best, hard) {
        var parts = [];
        if (best.length) parts.push('Best of all: ' + best.join(', '));
        if (hard.length) parts.push('worth practising: ' + hard.join(' and '));
        return parts.length ? parts.join('; ') + '.' : '';
      },
      months: ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'],
      day: function (d, m) {
        return this.months[m] + ' ' + d;
      },
      scaleEasy: 'easy',
      scaleHard: 'hard',
      scaleFast: 'fast',
      scaleSlow: 'slow',
      confusions: 'Confusions (expected → typed)',
      recent: 'Last games',
      hardest: 'The hardest characters',
      trend: 'Trend',
      week: 'last 7 days',
      earlier: 'before',
      accuracy: 'let in',
      ended: {won: 'won', backspace: 'stopped early', quit: 'closed'},
      record: 'record',
      practice: 'practice',
      skipped: 'Lines of the journal that could not be read: ',
      when: 'When',
      score: 'Score',
      how: 'How it ended',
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
      noData: 'нет данных',
      errors: 'ошибок',
      median: 'обычное время',
      ms: 'мс',
      perMinute: 'Верных знаков за минуту игры',
      letInShare: 'Впущено гостей (%)',
      reaction: 'Обычное время до верной клавиши (мс)',
      keysWeek: 'Клавиши на этой неделе и раньше',
      thisWeek: 'на этой неделе',
      weekNone: 'На этой неделе игр не было.',
      weekSaid: function (who, share, diff, before) {
        var s = 'За неделю ' + (who ? who + ': впущено ' : 'впущено ') + share + '% гостей';
        if (diff === null)
          return s + (before ? '' : '; раньше игр не было, сравнить не с чем') + '.';
        if (diff === 0) return s + ', столько же, сколько раньше.';
        return (
          s + ', на ' + Math.abs(diff) + '% ' + (diff > 0 ? 'больше' : 'меньше') + ', чем раньше.'
        );
      },
      bestSaid: function (best, hard) {
        var parts = [];
        if (best.length) parts.push('Лучше всего — ' + best.join(', '));
        if (hard.length) parts.push('потренируйте ' + hard.join(' и '));
        return parts.length ? parts.join('; ') + '.' : '';
      },
      months: ['янв', 'фев', 'мар', 'апр', 'мая', 'июн', 'июл', 'авг', 'сен', 'окт', 'ноя', 'дек'],
      day: function (d, m) {
        return d + ' ' + this.months[m];
      },
      scaleEasy: 'легко',
      scaleHard: 'трудно',
      scaleFast: 'быстро',
      scaleSlow: 'медленно',
      confusions: 'Путаницы (нужно → нажато)',
      recent: 'Последние игры',
      hardest: 'Самые трудные знаки',
      trend: 'Как идут дела',
      week: 'последние 7 дней',
      earlier: 'раньше',
      accuracy: 'впущено',
      ended: {won: 'победа', backspace: 'остановлена раньше', quit: 'закрыта'},
      record: 'рекорд',
      practice: 'тренировка',
      skipped: 'Записей дневника, которые не удалось прочитать: ',
      when: 'Когда',
      score: 'Очки',
      how: 'Чем кончилась',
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

  // Blue for easy, through a pale middle, to orange for hard (t from 0 to 1): a scale that
  // readers who cannot tell red from green read the same.
  var SCALE = [
    [33, 102, 172],
    [146, 197, 222],
    [247, 247, 247],
    [244, 165, 130],
    [230, 97, 1],
  ];
  function heat(t) {
    t = Math.max(0, Math.min(1, t)) * (SCALE.length - 1);
    var i = Math.min(SCALE.length - 2, Math.floor(t)),
      f = t - i;
    var c = SCALE[i].map(function (v, k) {
      return Math.round(v + (SCALE[i + 1][k] - v) * f);
    });
    return 'rgb(' + c.join(', ') + ')';
  }
  var NO_DATA_FILL = '#d8d8d8';
  var SLOW_MS = 2000;
  var HARDEST_RATE = 0.5; // a share of wrong tries this high is as orange as it gets // a reaction this slow is as red as it gets

  function cellValue(stat, by) {
    if (!stat || !stat.shown) return null;
    if (by === 'time') return stat.median_ms < 0 ? null : stat.median_ms / SLOW_MS;
    // Half the tries wrong is as hard as a character gets on the scale.
    return Math.min(1, stat.error_rate / HARDEST_RATE);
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
      (stat.median_ms < 0 ? w.noData : stat.median_ms + ' ' + w.ms) +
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
            fill: v === null ? NO_DATA_FILL : heat(v),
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

  // A line chart by day: dates (sorted "YYYY-MM-DD") along the bottom, each labelled as a day
  // of its month, and one line of dots for each series ({mode, colour, values: date -> value});
  // a day without a value leaves a gap.
  function chart(dates, series, label, w) {
    var W = 560,
      H = 190,
      L = 40,
      B = 34;
    var s = svg('svg', {
      viewBox: '0 0 ' + W + ' ' + H,
      class: 'chart',
      role: 'img',
      'aria-label': label,
    });
    var max = 1;
    series.forEach(function (se) {
      dates.forEach(function (d) {
        if (se.values[d] > max) max = se.values[d];
      });
    });
    max = Math.ceil(max);
    function x(i) {
      return (
        L + 12 + (dates.length === 1 ? (W - L - 24) / 2 : (i * (W - L - 24)) / (dates.length - 1))
      );
    }
    function y(v) {
      return H - B - (v / max) * (H - B - 10);
    }
    s.appendChild(svg('line', {x1: L, y1: H - B, x2: W, y2: H - B, class: 'axis'}));
    s.appendChild(svg('line', {x1: L, y1: 0, x2: L, y2: H - B, class: 'axis'}));
    s.appendChild(svg('text', {x: L - 4, y: y(max) + 4, class: 'tick'}, String(max)));
    s.appendChild(svg('text', {x: L - 4, y: H - B + 4, class: 'tick'}, '0'));
    // At most about ten dates written, evenly spread, the last always.
    var every = Math.max(1, Math.ceil(dates.length / 10));
    dates.forEach(function (d, i) {
      if (i % every && i !== dates.length - 1) return;
      var parts = d.split('-');
      s.appendChild(
        svg(
          'text',
          {
            x: x(i),
            y: H - B + 16,
            class: 'date',
            'data-date': d,
            // The last date ends at its dot, inside the chart.
            'text-anchor': i === dates.length - 1 && dates.length > 1 ? 'end' : 'middle',
          },
          w.day(Number(parts[2]), Number(parts[1]) - 1),
        ),
      );
    });
    series.forEach(function (se) {
      var run = [];
      function line() {
        if (run.length > 1)
          s.appendChild(
            svg('polyline', {
              points: run.join(' '),
              class: 'series',
              stroke: se.colour,
              'data-mode': se.mode,
            }),
          );
        run = [];
      }
      dates.forEach(function (d, i) {
        var v = se.values[d];
        if (v === undefined || v === null) return line();
        run.push(x(i).toFixed(1) + ',' + y(v).toFixed(1));
        var dot = svg('circle', {
          cx: x(i).toFixed(1),
          cy: y(v).toFixed(1),
          r: 3.5,
          fill: se.colour,
          'data-mode': se.mode,
          'data-date': d,
          'data-value': String(v),
        });
        dot.appendChild(svg('title', {}, w.modes[se.mode - 1] + ', ' + v));
        s.appendChild(dot);
      });
      line();
    });
    return s;
  }
  // The modes' lines: five colours told apart also by readers who cannot tell red from green.
  var MODE_COLOURS = ['#0072b2', '#e69f00', '#009e73', '#cc79a7', '#56b4e9'];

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

  // A moment as the reader's local day and time, in words ("1 дек, 16:00").
  function localTime(iso, w) {
    var d = new Date(iso);
    if (isNaN(d.getTime())) return w.noData;
    function two(v) {
      return (v < 10 ? '0' : '') + v;
    }
    return w.day(d.getDate(), d.getMonth()) + ', ' + two(d.getHours()) + ':' + two(d.getMinutes());
  }

  function percent(share) {
    return Math.round(100 * share);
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

  // The one or two sentences the report opens with: the week's share of visitors let in
  // against before, the best characters and those to practise.
  function sentences(summary, w) {
    var wk = summary.week;
    var box = el('div', {class: 'sentences'});
    if (!wk || !wk.games || wk.let_in === null) {
      box.appendChild(el('p', {}, w.weekNone));
      return box;
    }
    var share = percent(wk.let_in);
    var diff = wk.before_let_in === null ? null : share - percent(wk.before_let_in);
    var who = typeof summary.player === 'string' ? summary.player : '';
    box.appendChild(el('p', {}, w.weekSaid(who, share, diff, wk.before_games > 0)));
    var more = w.bestSaid(wk.best, wk.hard);
    if (more) box.appendChild(el('p', {}, more));
    return box;
  }

  // One player's summary (or the whole journal's) into root.
  function renderPlayer(root, summary, options, w) {
    if (!summary || !summary.games) {
      root.appendChild(el('p', {class: 'none'}, w.none));
      return;
    }
    root.appendChild(sentences(summary, w));
    var played = summary.modes.filter(function (m) {
      return m.games > 0;
    });
    var days = summary.days || [];

    // Each mode's games, best score, visitors let in and taken away.
    root.appendChild(
      table(
        [w.mode, w.games, w.best, w.letIn, w.taken],
        played.map(function (m) {
          return [w.modes[m.mode - 1], m.games, m.best, m.caught, m.missed];
        }),
        'totals',
      ),
    );

    // Each day's play, a line for each mode.
    var prog = el('section', {class: 'progress'});
    var dates = [];
    days.forEach(function (d) {
      if (dates.indexOf(d.date) < 0) dates.push(d.date);
    });
    dates.sort();
    var key = el('div', {class: 'series-key'});
    played.forEach(function (m) {
      var k = el('span', {}, w.modes[m.mode - 1]);
      k.style.borderColor = MODE_COLOURS[m.mode - 1];
      key.appendChild(k);
    });
    prog.appendChild(key);
    [
      ['per_minute', w.perMinute, 1, 'per-minute'],
      ['let_in', w.letInShare, 100, 'let-in'],
      ['median_ms', w.reaction, 1, 'reaction'],
    ].forEach(function (c) {
      var series = played.map(function (m) {
        var values = {};
        days.forEach(function (d) {
          if (d.mode === m.mode && d[c[0]] !== null)
            values[d.date] = Math.round(d[c[0]] * c[2] * 10) / 10;
        });
        return {mode: m.mode, colour: MODE_COLOURS[m.mode - 1], values: values};
      });
      var fig = el('figure', {class: 'day-chart', 'data-figure': c[3]});
      fig.appendChild(el('figcaption', {}, c[1]));
      fig.appendChild(chart(dates, series, c[1], w));
      prog.appendChild(fig);
    });
    root.appendChild(prog);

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
    var keysHead = el('h3', {}, w.keysWeek);
    var keysTable = el('div', {class: 'keys-week'});
    section.appendChild(keysHead);
    section.appendChild(keysTable);
    function drawBoards() {
      while (boards.firstChild) boards.removeChild(boards.firstChild);
      var mode = Number(modeSelect.value);
      var chars = summary.modes[mode - 1].characters;
      var first = MODE_LAYOUT[mode],
        other = first === 'jcuken' ? 'qwerty' : 'jcuken';
      boards.setAttribute('data-mode', String(mode));
      boards.appendChild(keyboard(first, chars, summary.chars, bySelect.value, w));
      boards.appendChild(keyboard(other, chars, summary.chars, bySelect.value, w));
      var time = bySelect.value === 'time';
      while (legend.firstChild) legend.removeChild(legend.firstChild);
      legend.appendChild(
        el('span', {class: 'scale-end'}, time ? w.scaleFast + ', 0 ' + w.ms : w.scaleEasy + ', 0%'),
      );
      legend.appendChild(el('span', {class: 'scale'}));
      legend.appendChild(
        el(
          'span',
          {class: 'scale-end'},
          time
            ? w.scaleSlow + ', ' + SLOW_MS + ' ' + w.ms
            : w.scaleHard + ', ' + HARDEST_RATE * 100 + '%+',
        ),
      );
      var none = el('span', {class: 'scale-none'}, w.noData);
      legend.appendChild(none);
      // Each character of the mode that was played: its share of wrong tries this week and before.
      while (keysTable.firstChild) keysTable.removeChild(keysTable.firstChild);
      chars.forEach(function (c) {
        var k = summary.keys && summary.keys[c];
        if (!k) return;
        function side(v) {
          return v ? percent(v.error_rate) + '%' : w.noData;
        }
        var cell = el('span', {class: 'key-week', 'data-char': c});
        cell.appendChild(el('b', {}, c));
        cell.appendChild(
          document.createTextNode(
            ' ' + w.thisWeek + ' ' + side(k.week) + ', ' + w.earlier + ' ' + side(k.before),
          ),
        );
        keysTable.appendChild(cell);
      });
      keysHead.hidden = !keysTable.firstChild;
    }
    modeSelect.addEventListener('change', drawBoards);
    bySelect.addEventListener('change', drawBoards);
    drawBoards();
    root.appendChild(section);

    // The hardest, the confusions, the trend, the last games.
    var lists = el('section', {class: 'lists'});
    lists.appendChild(el('h3', {}, w.hardest));
    if (summary.hardest.length)
      lists.appendChild(
        table(
          [' ', w.errors, w.median],
          summary.hardest.map(function (h) {
            return [
              h.char,
              percent(h.error_rate) + '% (×' + h.shown + ')',
              h.median_ms < 0 ? w.noData : h.median_ms + ' ' + w.ms,
            ];
          }),
          'hardest',
        ),
      );
    else lists.appendChild(el('p', {class: 'hardest none'}, w.noData));
    lists.appendChild(el('h3', {}, w.confusions));
    if (summary.confusions.length)
      lists.appendChild(
        table(
          [' ', '×'],
          summary.confusions.map(function (c) {
            return [c.expected + ' → ' + c.typed, c.count];
          }),
          'confusions',
        ),
      );
    else lists.appendChild(el('p', {class: 'confusions none'}, w.noData));
    lists.appendChild(el('h3', {}, w.trend));
    lists.appendChild(
      table(
        ['', w.games, w.accuracy, w.median],
        [
          ['week', w.week],
          ['earlier', w.earlier],
        ].map(function (p) {
          var t = summary.trend[p[0]];
          if (!t.games) return [p[1], 0, w.noData, w.noData];
          return [
            p[1],
            t.games,
            percent(t.accuracy) + '%',
            t.median_ms < 0 ? w.noData : t.median_ms + ' ' + w.ms,
          ];
        }),
        'trend',
      ),
    );
    lists.appendChild(el('h3', {class: 'recent-head'}, w.recent));
    lists.appendChild(
      table(
        [w.when, w.mode, w.score, w.letIn, w.taken, w.how],
        summary.recent.map(function (g) {
          var how = w.ended[g.ended] || g.ended;
          if (g.record) how += ', ' + w.record;
          if (g.practice) how += ', ' + w.practice;
          return [localTime(g.started, w), w.modes[g.mode - 1], g.score, g.caught, g.missed, how];
        }),
        'recent',
      ),
    );
    var sk = summary.skipped;
    if (sk && sk.damaged + sk.foreign + sk.truncated > 0)
      lists.appendChild(
        el('p', {class: 'skipped'}, w.skipped + (sk.damaged + sk.foreign + sk.truncated)),
      );
    root.appendChild(lists);
  }

  global.KtotamProgress = {render: render, layouts: LAYOUTS};
})(typeof window !== 'undefined' ? window : this);
