#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The translations stay whole when a translator brings them up to the sources (the update-po
# target): the template made from po/POTFILES with the target's keywords, merged into each .po
# as msgmerge would, leaves no message untranslated or fuzzy and none of the catalogue's
# translations obsolete, which would mean a message the program speaks is missing from the list
# or its marker, and the next update would drop its translation.
#
#   catalogue.sh SOURCE_DIR
set -u
SRC=$(realpath "${1:?usage: catalogue.sh SOURCE_DIR}")
for tool in xgettext msgmerge msgfmt; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "SKIP: $tool is missing (package gettext)"
        exit 77
    }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$SRC" || exit 1
xgettext --keyword=tr --keyword=N_ --keyword=file_reason --from-code=UTF-8 --language=C++ \
    --package-name=ktotam -o "$work/ktotam.pot" --files-from=po/POTFILES || exit 1
failures=0
for po in po/*.po; do
    cp "$po" "$work/merged.po"
    msgmerge --quiet --update --backup=none --no-location "$work/merged.po" "$work/ktotam.pot" || exit 1
    obsolete=$(grep '^#~ msgid' "$work/merged.po")
    if [ -n "$obsolete" ]; then
        echo "FAIL: $po: translations the sources no longer mark, dropped by the next update:"
        echo "$obsolete"
        failures=$((failures + 1))
    fi
    stats=$(msgfmt --statistics -o /dev/null "$work/merged.po" 2>&1)
    case $stats in
    *untranslated* | *fuzzy*)
        echo "FAIL: $po: $stats"
        failures=$((failures + 1))
        ;;
    *) echo "$po: $stats" ;;
    esac
done
exit $((failures > 0))
