#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player's language: with a Russian locale, --help and the message for a bad option are
# Russian (the build's translation, found beside the program); with another locale English.
# The Russian manual page reads without a warning from man. A missing Russian locale is made
# with localedef where that can be done (as root), else the test is skipped with the reason.
#
#   russian.sh KTOTAM RUSSIAN_MAN_PAGE
set -u
KTOTAM=$(realpath "${1:?usage: russian.sh KTOTAM RUSSIAN_MAN_PAGE}")
PAGE=$(realpath "${2:?usage: russian.sh KTOTAM RUSSIAN_MAN_PAGE}")
read -ra EMULATOR <<<"${KTOTAM_EMULATOR:-}"
skip() {
    echo "SKIP: $*"
    exit 77
}
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if command -v man >/dev/null 2>&1; then
    warnings=$(LANG=C.UTF-8 man --warnings -l "$PAGE" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man --warnings on the Russian page: $warnings"
    LANG=C.UTF-8 MANWIDTH=80 man -l "$PAGE" 2>/dev/null | grep -q "КЛАВИШИ" ||
        fail "the Russian page shows no КЛАВИШИ section"
else
    echo "NOTE: man is not installed; the Russian page is not read"
fi

has_locale() { locale -a 2>/dev/null | grep -qix "ru_RU.utf-\?8"; }
if ! has_locale; then
    command -v localedef >/dev/null 2>&1 || skip "no ru_RU.UTF-8 locale, and no localedef to make it (package locales)"
    [ "$(id -u)" -eq 0 ] || skip "no ru_RU.UTF-8 locale, and making one with localedef needs root"
    localedef -i ru_RU -f UTF-8 ru_RU.UTF-8 >/dev/null 2>&1 || skip "localedef could not make ru_RU.UTF-8 (package locales)"
    has_locale || skip "ru_RU.UTF-8 is still not there after localedef"
fi

export SDL_VIDEODRIVER=dummy
unset LANGUAGE LC_ALL LC_MESSAGES
out=$(LANG=ru_RU.UTF-8 "${EMULATOR[@]}" "$KTOTAM" --help 2>&1)
for want in "Запуск: ktotam" "Клавиши:" "правый Ctrl" "Файлы:" "Код возврата:"; do
    grep -qF -- "$want" <<<"$out" || fail "LANG=ru_RU.UTF-8 --help does not say \"$want\""
done
grep -qF "Usage:" <<<"$out" && fail "LANG=ru_RU.UTF-8 --help is still English"
err=$(LANG=ru_RU.UTF-8 "${EMULATOR[@]}" "$KTOTAM" --bogus 2>&1)
[ "$err" = "ktotam: неизвестный параметр «--bogus»; подробнее: ktotam --help" ] ||
    fail "a bad option with a Russian locale: $err"
out=$(LANG=C.UTF-8 "${EMULATOR[@]}" "$KTOTAM" --help 2>&1)
grep -qF "Usage: ktotam" <<<"$out" || fail "LANG=C.UTF-8 --help is not English"
out=$(LC_ALL=ru_RU.UTF-8 LANGUAGE=en "${EMULATOR[@]}" "$KTOTAM" --help 2>&1)
grep -qF "Usage: ktotam" <<<"$out" || fail "LANGUAGE=en does not ask for English"

[ "$failures" -eq 0 ] || exit 1
echo "PASS: --help and messages in Russian with a Russian locale, English otherwise; the Russian page reads cleanly"
