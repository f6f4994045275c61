// SPDX-License-Identifier: GPL-3.0-or-later
// The web backend's sound: each of the game's sounds, once made into a Web Audio buffer, is
// started on the page's AudioContext at its moment. Browsers let a page make sound only after
// the player has pressed a key or clicked, so the context is made at the first key or click;
// before that, and where the browser refuses sound, the game plays silently, quietly.

mergeInto(LibraryManager.library, {
  $WEBSOUND: {
    context: null,
    // The buffer made of each sound's samples, by where they are in the game's memory, and the
    // sounds playing. Made when the sound is opened: Emscripten writes this object into the
    // module as text, where a Map or a Set would become an empty object.
    buffers: null,
    playing: null,

    // Makes the context at the player's first key or click, and wakes it when the browser has
    // suspended it.
    wake: function () {
      if (!WEBSOUND.context) {
        var Context = window.AudioContext || window.webkitAudioContext;
        try {
          WEBSOUND.context = new Context();
        } catch (e) {
          return;
        }
      }
      if (WEBSOUND.context.state === 'suspended') WEBSOUND.context.resume().catch(function () {});
    },
  },

  web_sound_open__deps: ['$WEBSOUND'],
  web_sound_open: function () {
    if (!(window.AudioContext || window.webkitAudioContext)) return 0;
    WEBSOUND.buffers = new Map();
    WEBSOUND.playing = new Set();
    window.addEventListener('keydown', WEBSOUND.wake, true);
    window.addEventListener('pointerdown', WEBSOUND.wake, true);
    return 1;
  },

  web_sound_play__deps: ['$WEBSOUND'],
  web_sound_play: function (samples, count, rate, delayMs) {
    var context = WEBSOUND.context;
    if (!context || context.state !== 'running') return;
    var buffer = WEBSOUND.buffers.get(samples);
    if (!buffer || buffer.length !== count) {
      buffer = context.createBuffer(1, count, rate);
      var data = buffer.getChannelData(0);
      var first = samples >> 1;
      for (var i = 0; i < count; ++i) data[i] = HEAP16[first + i] / 32768;
      WEBSOUND.buffers.set(samples, buffer);
    }
    var source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    source.onended = function () {
      WEBSOUND.playing.delete(source);
    };
    WEBSOUND.playing.add(source);
    source.start(context.currentTime + delayMs / 1000);
  },

  web_sound_stop__deps: ['$WEBSOUND'],
  web_sound_stop: function () {
    if (!WEBSOUND.playing) return;
    WEBSOUND.playing.forEach(function (source) {
      try {
        source.stop();
      } catch (e) {}
    });
    WEBSOUND.playing.clear();
  },
});
