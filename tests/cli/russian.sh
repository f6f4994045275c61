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

# The journal's words and messages: only Russian with a Russian locale (the program's name, a
# path and the journal's own one-letter characters aside), only English otherwise (the game's
# name aside). Each case: what stands in the journal's place (a journal of games, nothing, a
# folder) and the options.
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
FIXTURE=$(dirname "$(realpath "$0")")/../web/journal_fixture.jsonl
BAD_REPORT=/nonexistent/dir/x.html
while IFS='|' read -r journal args; do
    data=$SCRATCH/$journal
    mkdir -p "$data/ktotam"
    case $journal in
    games) cp "$FIXTURE" "$data/ktotam/ktotam-journal.jsonl" ;;
    folder) mkdir -p "$data/ktotam/ktotam-journal.jsonl" ;;
    esac
    read -ra words <<<"$args"
    for lang in ru_RU.UTF-8 C.UTF-8; do
        said=$(cd "$SCRATCH" && XDG_DATA_HOME=$data LANG=$lang "${EMULATOR[@]}" "$KTOTAM" "${words[@]}" 2>&1)
        said=${said//$data\/ktotam\/ktotam-journal.jsonl/}
        said=${said//$BAD_REPORT/}
        said=${said//ktotam/}
        said=${said//«Кто там?»/}
        if [ "$lang" = C.UTF-8 ]; then
            stray=$(LC_ALL=C.UTF-8 grep -oP '[А-Яа-яЁё]{2,}' <<<"$said" | head -3 | tr '\n' ' ')
        else
            stray=$(LC_ALL=C.UTF-8 grep -oP '[A-Za-z]{2,}' <<<"$said" | head -3 | tr '\n' ' ')
        fi
        [ -z "$stray" ] || fail "LANG=$lang, journal '$journal', ktotam $args says \"$stray\": $said"
    done
done <<EOF
games|--stats
none|--stats
folder|--stats
games|--report $BAD_REPORT
folder|--report $SCRATCH/page.html
EOF

[ "$failures" -eq 0 ] || exit 1
echo "PASS: --help, messages and the journal's words in Russian with a Russian locale, English otherwise; the Russian page reads cleanly"
