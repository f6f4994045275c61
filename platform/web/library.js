// SPDX-License-Identifier: GPL-3.0-or-later
// The browser side of the web backend: the canvas, the keyboard, the waits that give the
// browser its turn (Asyncify), the record folder kept in IndexedDB, and the hooks of the page.
//
// The page creates the module with `page` among its options (see web/page.js): the canvas and
// the calls that show the layout, the border colour, the end of the game and saved records.
// Everything here runs on the browser's one thread: key events arrive only while the game
// sleeps in one of the waits below.

mergeInto(LibraryManager.library, {
  $WEB__deps: ['$FS', '$IDBFS', '$PATH_FS'],
  $WEB: {
    // The folder the game starts in and keeps its record file in: an IndexedDB database.
    RECORDS: '/records',
    page: null,
    context: null,
    image: null,
    codeBuffer: 0,
    keyBuffer: 0,
    bufferSize: 0,
    // The waiting game's wake-up call, and whether a key ends the wait.
    wake: null,
    wakeOnKey: false,
    listeners: [],
    saveTimer: 0,
    syncing: false,
    syncAgain: false,

    listen: function(target, type, handler) {
      target.addEventListener(type, handler);
      WEB.listeners.push([target, type, handler]);
    },

    // A key went down: the backend turns it into a key word. Keys the page keeps never reach
    // the browser (Backspace would leave the page, Tab move the focus, the quote key open the
    // quick find, Space and the arrows scroll).
    onKeyDown: function(event) {
      if (event.isComposing) return;
      stringToUTF8(event.code || '', WEB.codeBuffer, WEB.bufferSize);
      stringToUTF8(event.key || '', WEB.keyBuffer, WEB.bufferSize);
      var caps = event.getModifierState && event.getModifierState('CapsLock');
      var flags = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                  (event.metaKey ? 8 : 0) | (caps ? 16 : 0) | (event.repeat ? 32 : 0);
      var result = _web_key_down(flags);
      if (result & 1) event.preventDefault();
      if (result & 2) WEB.keyArrived();
    },

    onKeyUp: function(event) {
      stringToUTF8(event.code || '', WEB.codeBuffer, WEB.bufferSize);
      _web_key_up();
    },

    // Ends a wait for a key from outside the game's code: the wake-up must come from a fresh
    // turn of the event loop, not from inside the key handler's call into the module.
    keyArrived: function() {
      if (!WEB.wake || !WEB.wakeOnKey) return;
      var wake = WEB.wake;
      Promise.resolve().then(wake);
    },

    isRecordPath: function(path) {
      if (typeof path !== 'string') return false;
      path = PATH_FS.resolve(path);
      return path === WEB.RECORDS || path.indexOf(WEB.RECORDS + '/') === 0;
    },

    // Writes the record folder back to IndexedDB once the game has given the browser its
    // turn (so a file written and renamed in one go is written whole), one write at a time; a
    // change made while one is under way is written by another right after it.
    saveRecords: function() {
      if (WEB.saveTimer) return;
      WEB.saveTimer = setTimeout(function() {
        WEB.saveTimer = 0;
        WEB.syncRecords();
      }, 0);
    },

    syncRecords: function() {
      if (WEB.syncing) {
        WEB.syncAgain = true;
        return;
      }
      WEB.syncing = true;
      var finished = false;
      FS.syncfs(false, function(error) {
        if (finished) return;
        finished = true;
        WEB.syncing = false;
        if (error) console.warn('ktotam: the record file could not be kept in the browser', error);
        else if (WEB.page && WEB.page.recordsSaved) WEB.page.recordsSaved();
        if (WEB.syncAgain) {
          WEB.syncAgain = false;
          WEB.syncRecords();
        }
      });
    },

    // The game writes its record file as a new file renamed over the old one: every file in
    // the record folder closed after writing, renamed or removed is written back.
    watchRecords: function() {
      var close = FS.close, rename = FS.rename, unlink = FS.unlink;
      FS.close = function(stream) {
        var wrote = (stream.flags & {{{ cDefine('O_ACCMODE') }}}) !== {{{ cDefine('O_RDONLY') }}} &&
                    WEB.isRecordPath(stream.path);
        var result = close(stream);
        if (wrote) WEB.saveRecords();
        return result;
      };
      FS.rename = function(from, to) {
        var result = rename(from, to);
        if (WEB.isRecordPath(from) || WEB.isRecordPath(to)) WEB.saveRecords();
        return result;
      };
      FS.unlink = function(path) {
        var result = unlink(path);
        if (WEB.isRecordPath(path)) WEB.saveRecords();
        return result;
      };
    },
  },

  // Mounts the record folder, reads it in from IndexedDB, makes it the current directory and
  // starts listening to the keyboard. Sleeps until the records are read.
  //
  // An import that sleeps is called once more when the game wakes up (Asyncify winds the
  // stack back through it): what it does belongs inside the sleep's callback, which runs once.
  web_start__deps: ['$WEB'],
  web_start: function(codeBuffer, keyBuffer, bufferSize) {
    Asyncify.handleSleep(function(wakeUp) {
      WEB.page = Module['page'] || {};
      WEB.codeBuffer = codeBuffer;
      WEB.keyBuffer = keyBuffer;
      WEB.bufferSize = bufferSize;
      var canvas = WEB.page.canvas;
      if (canvas) {
        WEB.context = canvas.getContext('2d', {alpha: false});
        WEB.image = WEB.context.createImageData(320, 200);
      }
      WEB.listen(window, 'keydown', WEB.onKeyDown);
      WEB.listen(window, 'keyup', WEB.onKeyUp);
      try {
        FS.mkdir(WEB.RECORDS);
      } catch (e) {
      }
      FS.mount(IDBFS, {}, WEB.RECORDS);
      FS.chdir(WEB.RECORDS);
      FS.syncfs(true, function(error) {
        if (error) console.warn('ktotam: no records kept in this browser', error);
        // Watched only from now on: reading the folder in writes its files too.
        WEB.watchRecords();
        wakeUp();
      });
    });
  },

  // Gives the browser its turn for ms milliseconds (ms < 0: for as long as it takes); with
  // untilKey, a key that arrives ends the wait at once.
  web_wait__deps: ['$WEB'],
  web_wait: function(ms, untilKey) {
    Asyncify.handleSleep(function(wakeUp) {
      var timer = 0;
      var done = function() {
        if (WEB.wake !== done) return;
        WEB.wake = null;
        clearTimeout(timer);
        wakeUp();
      };
      WEB.wake = done;
      WEB.wakeOnKey = !!untilKey;
      if (ms >= 0) timer = setTimeout(done, ms);
    });
  },

  // Shows a picture of 320x200 RGBA pixels, and the border colour (0xRRGGBB) around it.
  web_present__deps: ['$WEB'],
  web_present: function(rgba, border) {
    if (!WEB.image) return;
    WEB.image.data.set(HEAPU8.subarray(rgba, rgba + WEB.image.data.length));
    WEB.context.putImageData(WEB.image, 0, 0);
    if (WEB.page.border) WEB.page.border('#' + (0x1000000 + border).toString(16).slice(1));
  },

  web_graphics__deps: ['$WEB'],
  web_graphics: function(on) {
    // The text mode shows nothing of the picture.
    if (!on && WEB.context) {
      WEB.context.fillStyle = '#000';
      WEB.context.fillRect(0, 0, 320, 200);
    }
  },

  web_layout__deps: ['$WEB'],
  web_layout: function(russian) {
    if (WEB.page.layout) WEB.page.layout(!!russian);
  },

  web_fullscreen__deps: ['$WEB'],
  web_fullscreen: function() {
    if (WEB.page.toggleFullscreen) WEB.page.toggleFullscreen();
  },

  web_console__deps: ['$WEB'],
  web_console: function(utf8, toStderr) {
    var line = UTF8ToString(utf8);
    if (toStderr) console.error(line);
    else console.log(line);
    if (WEB.page.console) WEB.page.console(line, !!toStderr);
  },

  // The end of the program: the keyboard is let go, the page told, and the module sleeps for
  // good (the page starts a fresh one for another game).
  web_halt__deps: ['$WEB'],
  web_halt: function(status) {
    Asyncify.handleSleep(function() {
      WEB.listeners.forEach(function(l) {
        l[0].removeEventListener(l[1], l[2]);
      });
      WEB.listeners = [];
      WEB.wake = null;
      if (WEB.page.ended) WEB.page.ended(status);
    });
  },
});
