// SPDX-License-Identifier: GPL-3.0-or-later
// The page's «Успехи» panel: the journal the game keeps in the browser, summed up by the game
// itself and drawn by the renderer the report page uses (progress.js). Shown between games:
// on the button, and with the note at the end.
(function () {
  'use strict';
  const panel = document.getElementById('progress-panel');
  const button = document.getElementById('progress-button');
  let module = null;

  function show() {
    let summary = null;
    if (module) {
      try {
        // Called straight, not through ccall: under Asyncify ccall answers with a promise.
        summary = JSON.parse(module.UTF8ToString(module._ktotam_journal_summary()));
      } catch (error) {
        console.error('ktotam: the journal cannot be summed up', error);
      }
    }
    KtotamProgress.render(panel, summary, {lang: 'ru'});
    panel.hidden = false;
    button.setAttribute('aria-expanded', 'true');
  }

  function hide() {
    panel.hidden = true;
    button.setAttribute('aria-expanded', 'false');
  }

  button.addEventListener('click', () => (panel.hidden ? show() : hide()));

  window.KtotamPanel = {
    // The running game's module, whose journal the panel shows.
    attach(m) {
      module = m;
      if (!panel.hidden) show();
    },
    show: show,
    hide: hide,
    get module() {
      return module;
    },
  };
})();
