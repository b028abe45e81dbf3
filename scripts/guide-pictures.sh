#!/usr/bin/env bash
# Makes the user guide's pictures of the real window, in Korean and in English: starts the
# built editor in an X server of its own (Xvfb), drives it with xdotool as a user would and
# captures the window, with an open menu or a dialog where a page shows one.
#
# Usage: guide-pictures.sh [out-folder] [build-folder]
#   out-folder    where ko/ and en/ are written (default: docs/guide/pictures)
#   build-folder  the build holding tessaro and window_capture (default: build/release)
# Every step waits for the screen to show what it did, never for a fixed time, and gives up
# after a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/guide/pictures}")
build=$(realpath "${2:-build/release}")
app=$build/tessaro
capture=$build/window_capture
for program in "$app" "$capture"; do
    [[ -x "$program" ]] || { echo "guide-pictures: $program is not built" >&2; exit 1; }
done
for tool in Xvfb xauth xdotool; do
    command -v "$tool" >/dev/null || { echo "guide-pictures: $tool is not installed" >&2; exit 1; }
done

fail() {
    echo "guide-pictures: $*" >&2
    exit 1
}

work=$(mktemp -d)
xvfb=""
pid=""
cleanup() {
    [[ -z "$pid" ]] || kill -9 "$pid" 2>/dev/null || true
    [[ -z "$xvfb" ]] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# An X server of our own, as the end-to-end tests start theirs.
: >"$work/Xauthority"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
xauth -q -f "$work/Xauthority" add :0 . "$cookie"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -auth "$work/Xauthority" \
    3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 600); do
    [[ -s "$work/display" ]] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")" XAUTHORITY="$work/Xauthority" QT_QPA_PLATFORM=xcb
xauth -q add "$DISPLAY" . "$cookie"

wait_limit=60
wait_for() {
    local deadline=$((SECONDS + wait_limit))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# The editor's visible windows, one a line.
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true; }
main_up() {
    main=$(windows | head -n1)
    [[ -n "$main" ]]
}
# A window of the editor besides main (a dialog); it is then other.
other_up() {
    other=$(windows | grep -vx "$main" | head -n1 || true)
    [[ -n "$other" ]]
}
two_up() { (($(windows | wc -l) >= 2)); }
geometry() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}

# The rectangle shown, and the screen there once settled: two captures in a row alike, and
# unlike what the last step left.
area=()
: >"$work/state.png"
same_twice() {
    "$capture" "${area[@]}" "$work/shot.png" 2>/dev/null || return 1
    if [[ -s "$work/prev.png" ]] && cmp -s "$work/shot.png" "$work/prev.png" &&
        ! cmp -s "$work/shot.png" "$work/state.png"; then
        cp "$work/shot.png" "$work/state.png"
        return 0
    fi
    cp "$work/shot.png" "$work/prev.png"
    return 1
}
settled() {
    rm -f "$work/prev.png"
    wait_for same_twice || fail "$lang: the window did not show $1"
}
save() {
    cp "$work/state.png" "$out/$lang/$1.png"
    echo "wrote $out/$lang/$1.png"
}

# Mouse input at a point of the main window.
at() { xdotool mousemove --window "$main" "$1" "$2"; }
click() {
    at "$1" "$2"
    xdotool click 1
}
drag() {
    at "$1" "$2"
    xdotool mousedown 1
    shift 2
    while (($# >= 2)); do
        at "$1" "$2"
        shift 2
    done
    xdotool mouseup 1
}
key() {
    xdotool windowfocus --sync "$main"
    xdotool key "$@"
}

start_editor() {
    "$app" >"$work/$lang.log" 2>&1 &
    pid=$!
    wait_for main_up || fail "$lang: the editor did not show its window"
    read -r -a area < <(geometry "$main")
}

shoot() {
    lang=$1
    mkdir -p "$out/$lang"
    export TESSARO_LANG=$lang HOME="$work/$lang/home" XDG_CONFIG_HOME="$work/$lang/config" \
        XDG_DATA_HOME="$work/$lang/data" TESSARO_RECOVERY_INTERVAL_MS=200
    mkdir -p "$HOME"
    start_editor
    settled "itself"
    save window

    # The palette strip's swatches sit at the foot of the window, two rows of them.
    local height=${area[3]} top bottom
    top=$((height - 44))
    bottom=$((height - 32))
    click 68 "$bottom"
    settled "the red colour"
    key r
    drag 110 60 170 110 230 160
    settled "a rectangle"
    click 136 "$bottom"
    key o
    drag 250 90 320 150 400 220
    settled "an ellipse"
    click 102 "$top"
    key b
    drag 120 250 200 320 300 330 450 280
    settled "a brush stroke"
    click 34 "$top"
    key l
    drag 110 350 470 240
    settled "a line"
    save tools

    # A piece cut out floats until Return drops it; the arrow keys move it.
    click 15 82
    settled "the cut-out box ticked"
    key s
    drag 240 80 290 130 330 170
    settled "a selection"
    key shift+Right shift+Right shift+Down shift+Down
    settled "the piece moved"
    save piece
    key Return
    settled "the piece dropped"

    # Add puts a new layer on top, and a stroke on it covers the one below.
    click 526 $((height - 75))
    settled "a new layer"
    click 85 "$bottom"
    key b
    drag 100 200 200 180 300 220 480 190
    settled "a stroke on the new layer"
    save layers

    # The menus through the keyboard: Alt goes to the menu bar, the arrows to a menu.
    at 300 420
    key alt Right Right Right Down
    settled "the picture menu"
    save picture-view
    key Escape Escape
    settled "the picture menu closed"

    key alt Down
    settled "the file menu"
    save files
    key Escape Escape
    settled "the file menu closed"

    key alt Left Down Down Return
    wait_for other_up || fail "$lang: the key table did not come up"
    local table=$other saved=("${area[@]}")
    read -r -a area < <(geometry "$table")
    : >"$work/state.png"
    settled "the key table"
    save keys
    xdotool windowfocus --sync "$table"
    xdotool key Escape
    area=("${saved[@]}")

    # Work left behind by an editor that was killed is offered at the next start.
    recovery_kept() { compgen -G "$XDG_DATA_HOME/tessaro/recovery/*.tsr" >/dev/null; }
    wait_for recovery_kept || fail "$lang: no recovery file was kept"
    kill -9 "$pid"
    wait "$pid" 2>/dev/null || true
    start_editor
    # The list comes up over the new window; of the two, it is the smaller.
    wait_for two_up || fail "$lang: the recovery list did not come up"
    local list="" w size smallest=""
    for w in $(windows); do
        read -r -a size < <(geometry "$w")
        if [[ -z "$smallest" ]] || ((size[2] * size[3] < smallest)); then
            smallest=$((size[2] * size[3]))
            list=$w
        fi
    done
    main=$(windows | grep -vx "$list" | head -n1)
    read -r -a area < <(geometry "$list")
    : >"$work/state.png"
    settled "the recovery list"
    save recovery
    xdotool windowfocus --sync "$list"
    xdotool key Escape
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=""
}

shoot ko
shoot en
