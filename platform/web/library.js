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
  $WEB__deps: ['$FS', '$IDBFS', '$MEMFS', '$PATH_FS', 'malloc', 'free'],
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
    // The files of the record folder kept in the store, each under its path as the folder's
    // earlier builds kept it (Emscripten's IDBFS layout, so their records carry over): the
    // record table and the journal. Temporary files of a save never reach the store.
    KEPT: ['ZARN1-R.REC', 'ktotam-journal.jsonl'],
    STORE: 'FILE_DATA',
    // The lock every tab of the page takes to save, and the channel it tells the others on.
    LOCK: 'ktotam-records',
    db: null,
    channel: null,
    // Each kept file as this tab last read it from the store or wrote it there (null: none).
    base: {},
    // The folder's own writes into its files, which are no change of the game's.
    quiet: false,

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
    // 'failed' when a save could not be written to IndexedDB; lost names what was not kept
    // ('records', 'journal').
    recordsNote: function (what, error, lost) {
      console.warn(
        'ktotam: ' +
          (what === 'memory'
            ? 'no records kept in this browser'
            : 'not kept in the browser: ' + lost.join(', ')),
        error,
      );
      if (WEB.page.recordsNote) WEB.page.recordsNote(what, lost || []);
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

    storePath: function (name) {
      return WEB.RECORDS + '/' + name;
    },

    // A kept file as the folder holds it now, or null.
    readLocal: function (name) {
      try {
        return FS.readFile(WEB.storePath(name));
      } catch (e) {
        return null;
      }
    },

    // Puts a kept file into the folder (null: removes it), without that being a change to save.
    writeLocal: function (name, bytes) {
      WEB.quiet = true;
      try {
        if (bytes) FS.writeFile(WEB.storePath(name), bytes);
        else FS.unlink(WEB.storePath(name));
      } catch (e) {
      } finally {
        WEB.quiet = false;
      }
    },

    same: function (a, b) {
      if (!a || !b) return !a && !b;
      if (a.length !== b.length) return false;
      for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
      return true;
    },

    startsWith: function (bytes, prefix) {
      if (!prefix) return true;
      return bytes.length >= prefix.length && WEB.same(bytes.subarray(0, prefix.length), prefix);
    },

    join: function (parts) {
      var size = 0;
      parts.forEach(function (p) {
        size += p.length;
      });
      var out = new Uint8Array(size),
        at = 0;
      parts.forEach(function (p) {
        out.set(p, at);
        at += p.length;
      });
      return out;
    },

    // The journal from the store (stored) with this tab's change to it since base (what the
    // tab last had from the store): the lines it appended go after everything stored, as
    // appends of two programs to one file do. A journal the tab rewrote (folded) keeps, after
    // the rewritten text, the lines others appended to the text it was rewritten from; where
    // another tab rewrote it too, the stored one stays with this tab's new game lines after it.
    mergeJournal: function (base, local, stored) {
      var NL = new Uint8Array([10]);
      var endLine = function (bytes) {
        return bytes.length && bytes[bytes.length - 1] !== 10 ? [bytes, NL] : [bytes];
      };
      if (!local) return stored;
      if (!stored) return local;
      if (WEB.startsWith(local, base))
        return WEB.join(endLine(stored).concat([local.subarray(base ? base.length : 0)]));
      if (WEB.startsWith(stored, base))
        return WEB.join(endLine(local).concat([stored.subarray(base ? base.length : 0)]));
      var lines = function (bytes) {
        return bytes ? new TextDecoder().decode(bytes).split('\n') : [];
      };
      var known = new Set(lines(base).concat(lines(stored)));
      var added = lines(local).filter(function (line) {
        return line && !known.has(line) && line.indexOf('"folded"') < 0;
      });
      if (!added.length) return stored;
      var text = new TextEncoder().encode(added.join('\n') + '\n');
      return WEB.join(endLine(stored).concat([text]));
    },

    // The record table from the store with the records this tab added since base put in where
    // they belong, by the game's own rule (as a save on the desktop puts its record into the
    // file it finds under the folder's lock).
    mergeRecords: function (base, local, stored) {
      if (!local) return stored;
      if (!stored) return local;
      // Room for each of the three, more than a table's.
      var ROOM = 256;
      var buffer = _malloc(3 * ROOM);
      var at = function (k) {
        return buffer + ROOM * k;
      };
      var put = function (k, bytes) {
        if (!bytes) return -1;
        var n = Math.min(bytes.length, ROOM);
        HEAPU8.set(bytes.subarray(0, n), at(k));
        return n;
      };
      var got = _web_merge_records(
        at(0),
        put(0, base),
        at(1),
        put(1, local),
        at(2),
        put(2, stored),
        ROOM,
      );
      var out = got >= 0 ? HEAPU8.slice(at(2), at(2) + got) : stored;
      _free(buffer);
      return out;
    },

    // What a kept file becomes in the store: the stored one where this tab has not changed it
    // since it last read or wrote the store, this tab's where nobody else has, or the two
    // merged.
    mergeFile: function (name, base, local, stored) {
      if (WEB.same(local, base)) return stored;
      if (WEB.same(stored, base)) return local;
      return name === WEB.KEPT[0]
        ? WEB.mergeRecords(base, local, stored)
        : WEB.mergeJournal(base, local, stored);
    },

    // Saves the folder once the game has given the browser its turn (so a file written and
    // renamed in one go is saved whole), one save at a time; a change made while one is under
    // way is saved by another right after it.
    saveRecords: function () {
      if (WEB.saveTimer || WEB.quiet) return;
      WEB.saveTimer = setTimeout(function () {
        WEB.saveTimer = 0;
        WEB.syncRecords();
      }, 0);
    },

    // A save: under the lock all the page's tabs share, each kept file is read from the store,
    // merged with this tab's change to it, and written back in the same transaction; the
    // folder then holds what the store does. A save that fails leaves the store as it was and
    // the page says what was not kept; the game goes on either way.
    syncRecords: function () {
      if (!WEB.keepRecords || !WEB.db) return;
      if (WEB.syncing) {
        WEB.syncAgain = true;
        return;
      }
      WEB.syncing = true;
      var save = function () {
        return new Promise(function (resolve) {
          WEB.mergeIntoStore(resolve);
        });
      };
      var locks = navigator.locks;
      // Without Web Locks the transaction alone still keeps two tabs' saves apart.
      var saved = locks && locks.request ? locks.request(WEB.LOCK, save) : save();
      saved
        .catch(function (error) {
          return {error: error, lost: WEB.lostNow()};
        })
        .then(function (result) {
          WEB.syncing = false;
          if (result.error) {
            if (result.lost.length) WEB.recordsNote('failed', result.error, result.lost);
            else console.warn('ktotam: the browser store could not be read', result.error);
          } else if (result.changed) {
            if (WEB.channel) WEB.channel.postMessage('saved');
            if (WEB.page && WEB.page.recordsSaved) WEB.page.recordsSaved();
          }
          if (WEB.syncAgain) {
            WEB.syncAgain = false;
            WEB.syncRecords();
          }
        });
    },

    // What the folder holds that the store does not: 'records', 'journal'.
    lostNow: function () {
      return WEB.KEPT.filter(function (name) {
        return !WEB.same(WEB.readLocal(name), WEB.base[name]);
      }).map(function (name) {
        return name === WEB.KEPT[0] ? 'records' : 'journal';
      });
    },

    // The save's transaction; done gets {changed} or {error, lost}, once.
    mergeIntoStore: function (done) {
      var names = WEB.KEPT;
      var local = {},
        stored = {},
        merged = {},
        mode = {};
      var finished = false;
      var end = function (result) {
        if (finished) return;
        finished = true;
        done(result);
      };
      var failed = function (error) {
        end({error: error || 'the browser refused the write', lost: WEB.lostNow()});
      };
      var S_IFREG = Number('{{{ cDefine("S_IFREG") }}}');
      var transaction;
      try {
        names.forEach(function (name) {
          local[name] = WEB.readLocal(name);
          try {
            mode[name] = FS.stat(WEB.storePath(name)).mode;
          } catch (e) {
            mode[name] = S_IFREG | 438;
          }
        });
        transaction = WEB.db.transaction([WEB.STORE], 'readwrite');
      } catch (e) {
        failed(e);
        return;
      }
      var store = transaction.objectStore(WEB.STORE);
      var changed = false;
      var waiting = names.length;
      var write = function () {
        try {
          names.forEach(function (name) {
            merged[name] = WEB.mergeFile(name, WEB.base[name], local[name], stored[name]);
            if (WEB.same(merged[name], stored[name])) return;
            changed = true;
            var path = WEB.storePath(name);
            if (merged[name])
              store.put({timestamp: new Date(), mode: mode[name], contents: merged[name]}, path);
            else store.delete(path);
          });
        } catch (e) {
          try {
            transaction.abort();
          } catch (e2) {}
          failed(e);
        }
      };
      names.forEach(function (name) {
        var request = store.get(WEB.storePath(name));
        request.onsuccess = function () {
          var entry = request.result;
          stored[name] = entry && entry.contents ? new Uint8Array(entry.contents) : null;
          if (--waiting === 0) write();
        };
      });
      transaction.onabort = function () {
        failed(transaction.error);
      };
      transaction.oncomplete = function () {
        if (finished) return;
        // The game may have written meanwhile: what it wrote is merged onto what the store
        // holds now, and saved by the next save.
        names.forEach(function (name) {
          var now = WEB.readLocal(name);
          var kept = WEB.same(now, local[name])
            ? merged[name]
            : WEB.mergeFile(name, local[name], now, merged[name]);
          if (!WEB.same(kept, now)) WEB.writeLocal(name, kept);
          if (!WEB.same(kept, merged[name])) WEB.syncAgain = true;
          WEB.base[name] = merged[name];
        });
        end({changed: changed});
      };
    },

    // A temporary file of a save of a kept file (".NAME." and ten letters or digits).
    isTempName: function (name) {
      return WEB.KEPT.some(function (kept) {
        return (
          name.length === kept.length + 12 &&
          name.indexOf('.' + kept + '.') === 0 &&
          /^[A-Za-z0-9]{10}$/.test(name.slice(kept.length + 2))
        );
      });
    },

    // Reads the kept files in from the store, and takes the temporary files an earlier build
    // may have left there out of it; calls done(error) once.
    loadRecords: function (done) {
      var finished = false;
      var end = function (error) {
        if (finished) return;
        finished = true;
        done(error);
      };
      IDBFS.getDB(WEB.RECORDS, function (error, db) {
        if (error) return end(error);
        var transaction;
        try {
          transaction = db.transaction([WEB.STORE], 'readwrite');
          var cursor = transaction.objectStore(WEB.STORE).openCursor();
          cursor.onsuccess = function () {
            var at = cursor.result;
            if (!at) return;
            var key = String(at.key),
              name = key.slice(WEB.RECORDS.length + 1);
            if (key.indexOf(WEB.RECORDS + '/') === 0) {
              if (WEB.KEPT.indexOf(name) >= 0 && at.value && at.value.contents) {
                var bytes = new Uint8Array(at.value.contents);
                FS.writeFile(key, bytes);
                WEB.base[name] = bytes;
              } else if (WEB.isTempName(name)) {
                at.delete();
              }
            }
            at.continue();
          };
        } catch (e) {
          return end(e);
        }
        // (A removal the browser refuses takes nothing that was read.)
        transaction.onabort = function () {
          WEB.db = db;
          end(null);
        };
        transaction.oncomplete = function () {
          WEB.db = db;
          end(null);
        };
      });
    },

    // Another tab saved: this one takes what the store holds into the files it has not changed.
    watchOthers: function () {
      if (typeof BroadcastChannel === 'undefined') return;
      try {
        WEB.channel = new BroadcastChannel(WEB.LOCK);
        WEB.channel.onmessage = function () {
          WEB.syncRecords();
        };
      } catch (e) {
        WEB.channel = null;
      }
    },

    // The game writes its record file as a new file renamed over the old one, and appends its
    // journal lines: every file in the record folder closed after writing, renamed or removed
    // is saved. A file there that cannot be opened for writing (something else by its name, a
    // folder), or a rename that fails, is a save that failed: the page says so.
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
      var lost = function (path) {
        return PATH_FS.resolve(path) === WEB.storePath(WEB.KEPT[1]) ? ['journal'] : ['records'];
      };
      FS.open = function (path, flags, mode, fdStart, fdEnd) {
        try {
          return open(path, flags, mode, fdStart, fdEnd);
        } catch (e) {
          if (writes(flags) && WEB.isRecordPath(path) && e && e.errno !== ENOENT)
            WEB.recordsNote('failed', e, lost(path));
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
          if (record) WEB.recordsNote('failed', e, lost(to));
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
        // Desynchronized: a picture reaches the screen without waiting for the page's next
        // frame, so handing it over no longer makes the main thread lay out, paint and commit
        // the page (in Chromium, less than half of the main thread's time in a game). Browsers
        // that do not know the hint draw as before.
        WEB.context = canvas.getContext('2d', {alpha: false, desynchronized: true});
        WEB.image = WEB.context.createImageData(320, 200);
        // A game before this one may have had the helpers' strip under the picture.
        if (canvas.height !== 200) {
          canvas.height = 200;
          if (WEB.page.rows) WEB.page.rows(200);
        }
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
      // The folder in memory, saved to the store by this module's own saves.
      FS.mount(MEMFS, {}, WEB.RECORDS);
      WEB.loadRecords(function (error) {
        if (error) {
          // What was read stays for this visit; nothing more is written to the store.
          WEB.keepRecords = false;
          WEB.recordsNote('memory', error);
        } else {
          WEB.watchOthers();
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
  web_present: function (rgba, border, rows) {
    if (!WEB.image) return;
    // The helpers' strip adds its rows under the picture: the canvas grows to hold them.
    if (WEB.image.height !== rows) {
      WEB.page.canvas.height = rows;
      WEB.image = WEB.context.createImageData(320, rows);
      if (WEB.page.rows) WEB.page.rows(rows);
    }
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

  web_notice__deps: ['$WEB'],
  web_notice: function (utf8) {
    if (WEB.page.notice) WEB.page.notice(UTF8ToString(utf8));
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
      if (WEB.channel) WEB.channel.close();
      WEB.channel = null;
      WEB.wake = null;
      clearTimeout(WEB.timer);
      WEB.timer = 0;
      if (WEB.page.ended) WEB.page.ended(status);
    });
  },
});
