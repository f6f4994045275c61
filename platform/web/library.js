// SPDX-License-Identifier: GPL-3.0-or-later
// The browser side of the web backend: the canvas, the keyboard, the waits that give the
// browser its turn (Asyncify), the record folder kept in IndexedDB, the game's clock held
// while the page is hidden, and the hooks of the page.
//
// The page creates the module with `page` among its options (see web/page.js): the canvas and
// the calls that show the layout, the border colour, the end of the game, saved records and
// records that cannot be kept. Everything here runs on the browser's one thread: key events
// arrive only while the game sleeps in one of the waits below.

mergeInto(LibraryManager.library, {
  $WEB__deps: ['$FS', '$IDBFS', '$MEMFS', '$PATH_FS'],
  $WEB: {
    // The folder the game starts in and keeps its record file in: an IndexedDB database.
    RECORDS: '/records',
    page: null,
    context: null,
    image: null,
    // The border colour shown (0xRRGGBB), -1 before the first picture.
    border: -1,
    codeBuffer: 0,
    keyBuffer: 0,
    bufferSize: 0,
    // The waiting game's wake-up call, and whether a key ends the wait.
    wake: null,
    wakeOnKey: false,
    // The wait's timer, and while the page is hidden the milliseconds the wait has left
    // (negative: it waits for a key only).
    timer: 0,
    timerEnd: 0,
    waitLeft: -1,
    // While the page is hidden: when it was hidden, and whether a key came meanwhile.
    hiddenAt: null,
    keyWhileHidden: false,
    // The game's double that holds the milliseconds the page has been hidden, which its clock
    // leaves out.
    hiddenMsPtr: 0,
    listeners: [],
    // Whether the record folder is kept in IndexedDB (otherwise only in memory, for this visit).
    keepRecords: true,
    saveTimer: 0,
    syncing: false,
    syncAgain: false,

    listen: function (target, type, handler) {
      target.addEventListener(type, handler);
      WEB.listeners.push([target, type, handler]);
    },

    // A key went down: the backend turns it into a key word. Keys the page keeps never reach
    // the browser (Backspace would leave the page, the quote key open the quick find, Space
    // and the arrows scroll).
    onKeyDown: function (event) {
      if (event.isComposing) return;
      // Tab and Shift+Tab move the focus between the picture and the page's controls, as on
      // any page: the game takes no Tab.
      if (event.key === 'Tab' && !event.altKey && !event.ctrlKey && !event.metaKey) return;
      // The page's own controls keep the keys that work them: Enter and Space press a button
      // or tick a box.
      var target = event.target;
      if (
        target &&
        target !== WEB.page.canvas &&
        target.closest &&
        target.closest('button, a, input, select, textarea') &&
        !event.altKey &&
        (event.key === 'Enter' || event.key === ' ')
      )
        return;
      stringToUTF8(event.code || '', WEB.codeBuffer, WEB.bufferSize);
      stringToUTF8(event.key || '', WEB.keyBuffer, WEB.bufferSize);
      var caps = event.getModifierState && event.getModifierState('CapsLock');
      var flags =
        (event.shiftKey ? 1 : 0) |
        (event.ctrlKey ? 2 : 0) |
        (event.altKey ? 4 : 0) |
        (event.metaKey ? 8 : 0) |
        (caps ? 16 : 0) |
        (event.repeat ? 32 : 0);
      var result = _web_key_down(flags);
      if (result & 1) event.preventDefault();
      if (result & 2) WEB.keyArrived();
    },

    onKeyUp: function (event) {
      stringToUTF8(event.code || '', WEB.codeBuffer, WEB.bufferSize);
      _web_key_up();
    },

    // Ends a wait for a key from outside the game's code: the wake-up must come from a fresh
    // turn of the event loop, not from inside the key handler's call into the module.
    keyArrived: function () {
      if (WEB.hiddenAt !== null) {
        WEB.keyWhileHidden = true;
        return;
      }
      if (!WEB.wake || !WEB.wakeOnKey) return;
      var wake = WEB.wake;
      Promise.resolve().then(wake);
    },

    // A hidden page holds the game where it is: the wait under way stops counting, the clock
    // leaves the hidden time out, and nothing runs or is drawn until the page is shown again.
    // (Browsers slow a hidden page's timers down, which would let the game play on slowly.)
    onVisibility: function () {
      var now = performance.now();
      if (document.visibilityState === 'hidden') {
        if (WEB.hiddenAt !== null) return;
        WEB.hiddenAt = now;
        WEB.keyWhileHidden = false;
        if (WEB.timer) {
          clearTimeout(WEB.timer);
          WEB.timer = 0;
          WEB.waitLeft = Math.max(0, WEB.timerEnd - now);
        }
      } else if (WEB.hiddenAt !== null) {
        if (WEB.hiddenMsPtr) HEAPF64[WEB.hiddenMsPtr >> 3] += now - WEB.hiddenAt;
        WEB.hiddenAt = null;
        if (!WEB.wake) return;
        if (WEB.keyWhileHidden && WEB.wakeOnKey) Promise.resolve().then(WEB.wake);
        else if (WEB.waitLeft >= 0) WEB.arm(WEB.waitLeft);
      }
    },

    arm: function (ms) {
      WEB.waitLeft = ms;
      WEB.timerEnd = performance.now() + ms;
      WEB.timer = setTimeout(WEB.wake, ms);
    },

    // The page's line about the records: 'memory' when they are kept for this visit only,
    // 'failed' when a record could not be written to IndexedDB.
    recordsNote: function (what, error) {
      console.warn(
        'ktotam: ' +
          (what === 'memory'
            ? 'no records kept in this browser'
            : 'the record file could not be kept in the browser'),
        error,
      );
      if (WEB.page.recordsNote) WEB.page.recordsNote(what);
    },

    // IndexedDB, where the browser has one the page may use: a private window or the
    // browser's settings may leave it out, or make touching it throw.
    recordStore: function () {
      try {
        var db = typeof indexedDB !== 'undefined' ? indexedDB : window.indexedDB;
        return db && typeof db.open === 'function';
      } catch (e) {
        return false;
      }
    },

    isRecordPath: function (path) {
      if (typeof path !== 'string') return false;
      path = PATH_FS.resolve(path);
      return path === WEB.RECORDS || path.indexOf(WEB.RECORDS + '/') === 0;
    },

    // Writes the record folder back to IndexedDB once the game has given the browser its
    // turn (so a file written and renamed in one go is written whole), one write at a time; a
    // change made while one is under way is written by another right after it.
    saveRecords: function () {
      if (WEB.saveTimer) return;
      WEB.saveTimer = setTimeout(function () {
        WEB.saveTimer = 0;
        WEB.syncRecords();
      }, 0);
    },

    syncRecords: function () {
      if (!WEB.keepRecords) return;
      if (WEB.syncing) {
        WEB.syncAgain = true;
        return;
      }
      WEB.syncing = true;
      var finished = false;
      FS.syncfs(false, function (error) {
        if (finished) return;
        finished = true;
        WEB.syncing = false;
        if (error) WEB.recordsNote('failed', error);
        else if (WEB.page && WEB.page.recordsSaved) WEB.page.recordsSaved();
        if (WEB.syncAgain) {
          WEB.syncAgain = false;
          WEB.syncRecords();
        }
      });
    },

    // The game writes its record file as a new file renamed over the old one: every file in
    // the record folder closed after writing, renamed or removed is written back. A file there
    // that cannot be opened for writing (something else by its name, a folder), or a rename
    // that fails, is a save that failed: the page says so.
    watchRecords: function () {
      var open = FS.open,
        close = FS.close,
        rename = FS.rename,
        unlink = FS.unlink;
      // The C library's numbers, filled in by Emscripten's preprocessor when it links this file;
      // written inside strings, so the file is JavaScript to the linter and the formatter too.
      var O_ACCMODE = Number('{{{ cDefine("O_ACCMODE") }}}');
      var O_RDONLY = Number('{{{ cDefine("O_RDONLY") }}}');
      var ENOENT = Number('{{{ cDefine("ENOENT") }}}');
      var writes = function (flags) {
        return typeof flags === 'number' && (flags & O_ACCMODE) !== O_RDONLY;
      };
      FS.open = function (path, flags, mode, fdStart, fdEnd) {
        try {
          return open(path, flags, mode, fdStart, fdEnd);
        } catch (e) {
          if (writes(flags) && WEB.isRecordPath(path) && e && e.errno !== ENOENT)
            WEB.recordsNote('failed', e);
          throw e;
        }
      };
      FS.close = function (stream) {
        var wrote = writes(stream.flags) && WEB.isRecordPath(stream.path);
        var result = close(stream);
        if (wrote) WEB.saveRecords();
        return result;
      };
      FS.rename = function (from, to) {
        var record = WEB.isRecordPath(from) || WEB.isRecordPath(to);
        var result;
        try {
          result = rename(from, to);
        } catch (e) {
          if (record) WEB.recordsNote('failed', e);
          throw e;
        }
        if (record) WEB.saveRecords();
        return result;
      };
      FS.unlink = function (path) {
        var result = unlink(path);
        if (WEB.isRecordPath(path)) WEB.saveRecords();
        return result;
      };
    },
  },

  // Mounts the record folder, reads it in from IndexedDB, makes it the current directory and
  // starts listening to the keyboard and to the page being hidden. Sleeps until the records
  // are read. Without IndexedDB, or when it refuses, the folder lives in memory for this visit
  // and the page says that records will not be kept: the game plays all the same.
  //
  // An import that sleeps is called once more when the game wakes up (Asyncify winds the
  // stack back through it): what it does belongs inside the sleep's callback, which runs once.
  web_start__deps: ['$WEB'],
  web_start: function (codeBuffer, keyBuffer, bufferSize, hiddenMsPtr) {
    Asyncify.handleSleep(function (wakeUp) {
      WEB.page = Module['page'] || {};
      WEB.codeBuffer = codeBuffer;
      WEB.keyBuffer = keyBuffer;
      WEB.bufferSize = bufferSize;
      WEB.hiddenMsPtr = hiddenMsPtr;
      var canvas = WEB.page.canvas;
      if (canvas) {
        WEB.context = canvas.getContext('2d', {alpha: false});
        WEB.image = WEB.context.createImageData(320, 200);
      }
      WEB.listen(window, 'keydown', WEB.onKeyDown);
      WEB.listen(window, 'keyup', WEB.onKeyUp);
      WEB.listen(document, 'visibilitychange', WEB.onVisibility);
      WEB.onVisibility();
      try {
        FS.mkdir(WEB.RECORDS);
      } catch (e) {}
      var started = function () {
        FS.chdir(WEB.RECORDS);
        // Watched only from now on: reading the folder in writes its files too.
        WEB.watchRecords();
        wakeUp();
      };
      if (!WEB.recordStore()) {
        WEB.keepRecords = false;
        FS.mount(MEMFS, {}, WEB.RECORDS);
        WEB.recordsNote('memory', 'no IndexedDB');
        started();
        return;
      }
      FS.mount(IDBFS, {}, WEB.RECORDS);
      var finished = false;
      FS.syncfs(true, function (error) {
        if (finished) return;
        finished = true;
        if (error) {
          // What was read stays for this visit; nothing more is written to the store.
          WEB.keepRecords = false;
          WEB.recordsNote('memory', error);
        }
        started();
      });
    });
  },

  // Gives the browser its turn for ms milliseconds (ms < 0: for as long as it takes); with
  // untilKey, a key that arrives ends the wait at once.
  web_wait__deps: ['$WEB'],
  web_wait: function (ms, untilKey) {
    Asyncify.handleSleep(function (wakeUp) {
      var done = function () {
        if (WEB.wake !== done) return;
        WEB.wake = null;
        clearTimeout(WEB.timer);
        WEB.timer = 0;
        wakeUp();
      };
      WEB.wake = done;
      WEB.wakeOnKey = !!untilKey;
      WEB.timer = 0;
      WEB.waitLeft = ms;
      if (ms >= 0 && WEB.hiddenAt === null) WEB.arm(ms);
    });
  },

  // Shows a picture of 320x200 RGBA pixels, and the border colour (0xRRGGBB) around it.
  web_present__deps: ['$WEB'],
  web_present: function (rgba, border) {
    if (!WEB.image) return;
    WEB.image.data.set(HEAPU8.subarray(rgba, rgba + WEB.image.data.length));
    WEB.context.putImageData(WEB.image, 0, 0);
    if (WEB.page.border && border !== WEB.border) {
      WEB.border = border;
      WEB.page.border('#' + (0x1000000 + border).toString(16).slice(1));
    }
  },

  web_graphics__deps: ['$WEB'],
  web_graphics: function (on) {
    // The text mode shows nothing of the picture.
    if (!on && WEB.context) {
      WEB.context.fillStyle = '#000';
      WEB.context.fillRect(0, 0, 320, 200);
    }
  },

  web_layout__deps: ['$WEB'],
  web_layout: function (russian) {
    if (WEB.page.layout) WEB.page.layout(!!russian);
  },

  web_fullscreen__deps: ['$WEB'],
  web_fullscreen: function () {
    if (WEB.page.toggleFullscreen) WEB.page.toggleFullscreen();
  },

  web_announce__deps: ['$WEB'],
  web_announce: function (utf8, screen) {
    if (WEB.page.say) WEB.page.say(UTF8ToString(utf8), !!screen);
  },

  web_console__deps: ['$WEB'],
  web_console: function (utf8, toStderr) {
    var line = UTF8ToString(utf8);
    if (toStderr) console.error(line);
    else console.log(line);
    if (WEB.page.console) WEB.page.console(line, !!toStderr);
  },

  // The end of the program: the keyboard is let go, the page told, and the module sleeps for
  // good (the page starts a fresh one for another game).
  web_halt__deps: ['$WEB'],
  web_halt: function (status) {
    Asyncify.handleSleep(function () {
      WEB.listeners.forEach(function (l) {
        l[0].removeEventListener(l[1], l[2]);
      });
      WEB.listeners = [];
      WEB.wake = null;
      clearTimeout(WEB.timer);
      WEB.timer = 0;
      if (WEB.page.ended) WEB.page.ended(status);
    });
  },
});
