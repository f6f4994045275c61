// SPDX-License-Identifier: GPL-3.0-or-later
// ESLint's recommended checks over all of the project's JavaScript (scripts/check-format runs
// it from the top folder with this file), each file with the globals of where it runs.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    linterOptions: {reportUnusedDisableDirectives: 'error'},
    rules: {
      // An unused argument documents a callback's shape, an unused caught error a failure
      // that is passed over on purpose (an empty catch), and `_` a loop that only counts.
      'no-unused-vars': ['error', {args: 'none', caughtErrors: 'none', varsIgnorePattern: '^_$'}],
      'no-empty': ['error', {allowEmptyCatch: true}],
    },
  },
  // The page and the journal's renderer: classic scripts in the browser.
  {
    files: ['web/*.js', 'journal/*.js'],
    languageOptions: {sourceType: 'script', globals: {...globals.browser}},
  },
  // What the page's scripts take from the module's script and from the renderer's.
  {files: ['web/page.js'], languageOptions: {globals: {createKtotam: 'readonly'}}},
  {files: ['web/progress-panel.js'], languageOptions: {globals: {KtotamProgress: 'readonly'}}},
  {
    files: ['web/service-worker.js'],
    languageOptions: {globals: {...globals.serviceworker}},
  },
  // The web backend's side in the browser, linked into the module by Emscripten, with the
  // names Emscripten's runtime gives it (WEB is this library's own object, and the _web_
  // functions are the backend's C side).
  {
    files: ['platform/web/*.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        ...globals.browser,
        ...Object.fromEntries(
          [
            'mergeInto',
            'LibraryManager',
            'Module',
            'Asyncify',
            'FS',
            'IDBFS',
            'MEMFS',
            'PATH_FS',
            'HEAPU8',
            'HEAPF64',
            'HEAP16',
            'UTF8ToString',
            'stringToUTF8',
            'WEB',
            'WEBSOUND',
            '_web_key_down',
            '_web_key_up',
            '_web_merge_records',
            '_malloc',
            '_free',
          ].map((name) => [name, 'readonly']),
        ),
      },
    },
  },
  // The browser tests and benchmarks: Node.js modules that drive headless Chromium, with the
  // functions they hand to the page to run there.
  {
    files: ['tests/web/*.mjs', 'bench/*.mjs'],
    languageOptions: {sourceType: 'module', globals: {...globals.node, ...globals.browser}},
  },
];
