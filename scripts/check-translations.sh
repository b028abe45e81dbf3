#!/usr/bin/env bash
# Checks that every translation in translations/ holds exactly the texts the window's sources
# have, each translated: lupdate run over src/window, src/controls, src/views and src/pictures
# finds no new text and none vanished, and no text waits for its translation. With --update it
# brings the files up to date instead; new texts then wait for a translation.
#
# Usage: check-translations.sh [--update] [path/to/lupdate]
set -euo pipefail
cd "$(dirname "$0")/.."
update=0
if [[ "${1:-}" == --update ]]; then
    update=1
    shift
fi
lupdate=${1:-$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)}
sources=(src/window src/controls src/views src/pictures)
status=0
for ts in translations/*.ts; do
    if ((update)); then
        "$lupdate" -silent -locations none -no-obsolete -extensions cpp,h -I src "${sources[@]}" -ts "$ts"
        continue
    fi
    work=$(mktemp -d)
    cp "$ts" "$work/$(basename "$ts")"
    "$lupdate" -silent -locations none -extensions cpp,h -I src "${sources[@]}" -ts "$work/$(basename "$ts")"
    if ! diff -u "$ts" "$work/$(basename "$ts")"; then
        echo "$ts differs from the sources' texts: run scripts/check-translations.sh --update" \
            "and translate what is new" >&2
        status=1
    fi
    rm -rf "$work"
    if grep -n 'type="unfinished"' "$ts"; then
        echo "$ts has texts without a translation (above)" >&2
        status=1
    fi
done
exit "$status"
