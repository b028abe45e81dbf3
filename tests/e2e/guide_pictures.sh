#!/usr/bin/env bash
# The user guide's pictures as scripts/guide-pictures.sh makes them of the real window, into a
# temporary folder: every picture a page of the guide names is made, is a PNG, and those of the
# main window have its size, the size of the pictures committed under docs/guide/pictures,
# each showing a scene of its own.
#
# Usage: guide_pictures.sh build-folder. Without Xvfb, xauth or xdotool it exits 77 (skipped),
# except under CI=true, where they are installed and a missing one fails.
set -euo pipefail
build=$(realpath "${1:?usage: guide_pictures.sh build-folder}")
repo=$(cd "$(dirname "$0")/../.." && pwd)
for tool in Xvfb xauth xdotool; do
    if ! command -v "$tool" >/dev/null; then
        [[ "${CI:-}" == true ]] && { echo "FAIL: $tool is not installed" >&2; exit 1; }
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
timeout --kill-after=10 "${TESSARO_E2E_TIMEOUT:-300}" \
    bash "$repo/scripts/guide-pictures.sh" "$out" "$build" || fail "guide-pictures.sh failed"

# A PNG's width and height, from its header; nothing when it is no PNG.
png_size() {
    [[ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]] || return 1
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ print ($1 * 16777216 + $2 * 65536 + $3 * 256 + $4) "x" ($5 * 16777216 + $6 * 65536 + $7 * 256 + $8) }'
}

named=0
for page in "$repo"/docs/guide/*/*.md; do
    while read -r picture; do
        named=$((named + 1))
        made="$out/${picture#../pictures/}"
        [[ -s "$made" ]] || fail "$(basename "$page") names $picture, which was not made"
        png_size "$made" >/dev/null || fail "$made is not a PNG"
    done < <(grep -o '](\.\./pictures/[^)]*\.png)' "$page" | sed 's/^](//; s/)$//')
done
((named > 0)) || fail "the guide names no picture"

for lang in ko en; do
    window=$(png_size "$out/$lang/window.png")
    committed=$(png_size "$repo/docs/guide/pictures/$lang/window.png")
    [[ "$window" == "$committed" ]] ||
        fail "$lang: the window is $window, its committed picture $committed"
    for scene in tools piece layers picture-view files; do
        [[ "$(png_size "$out/$lang/$scene.png")" == "$window" ]] ||
            fail "$lang/$scene.png is not the window's size $window"
        for other in window tools piece layers picture-view files; do
            [[ "$other" == "$scene" ]] || ! cmp -s "$out/$lang/$scene.png" "$out/$lang/$other.png" ||
                fail "$lang/$scene.png shows what $other.png shows"
        done
    done
done
cmp -s "$out/ko/window.png" "$out/en/window.png" && fail "the Korean and English windows look alike"
echo "PASS: $named pictures named by the guide, made of the window in both languages"
