#!/usr/bin/env bash
# End to end: the clipboard between the real editor and another program on the same X
# display (clipboard_peer), and files named on the editor's command line. The editor starts
# with a PNG named on its command line, which floats; Ctrl+C hands that piece to the other
# program with its transparent pixels. The other program then offers a picture of its own;
# Ctrl+V pastes it and Ctrl+C hands it back, pixel for pixel. Last, a second editor started
# with a file that does not exist shows its message and still starts once it is closed.
#
# Usage: clipboard_roundtrip.sh path/to/tessaro, with TESSARO_CLIPBOARD_PEER naming the
# clipboard_peer program and TESSARO_FORMATS the folder of format pictures (see session.sh).
peer=${TESSARO_CLIPBOARD_PEER:?}
formats=${TESSARO_FORMATS:?}
open_file="$formats/rgba_pillow.png"
source "$(dirname "$0")/session.sh"

focus_main
xdotool key ctrl+c
sleep 0.5
"$peer" expect "$formats/rgba_pillow.expected.bmp" ||
    fail "the other program did not get the piece the command line opened"

"$peer" put "$formats/pal_trns_pillow.png" >"$work/put.out" &
put=$!
for _ in $(seq 100); do
    grep -q ready "$work/put.out" && break
    sleep 0.1
done
grep -q ready "$work/put.out" || fail "the other program could not take the clipboard"
focus_main
xdotool key ctrl+v
sleep 0.5
xdotool key ctrl+c
sleep 0.5
# Copying took the clipboard over, which ends the other program.
timeout 10 tail --pid="$put" -f /dev/null || fail "the editor's copy did not take the clipboard"
"$peer" expect "$formats/pal_trns_pillow.expected.bmp" ||
    fail "the picture pasted from the other program did not come back out"

"$app" "$work/missing.png" &
second=$!
trap 'kill "$pid" "$second" 2>/dev/null || true' EXIT
# Its window and, over it, the message box.
windows=()
for _ in $(seq 100); do
    mapfile -t windows < <(xdotool search --onlyvisible --pid "$second" 2>/dev/null)
    [[ ${#windows[@]} -ge 2 ]] && break
    sleep 0.2
done
[[ ${#windows[@]} -ge 2 ]] || fail "the editor started with a missing file showed no message"
box=""
for w in "${windows[@]}"; do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [[ "$WIDTH" -ne 607 ]] && box=$w
done
[[ -n "$box" ]] || fail "no message box among the second editor's windows"
xdotool windowfocus --sync "$box"
xdotool key Return
for _ in $(seq 50); do
    mapfile -t windows < <(xdotool search --onlyvisible --pid "$second" 2>/dev/null)
    [[ ${#windows[@]} -eq 1 ]] && break
    sleep 0.2
done
[[ ${#windows[@]} -eq 1 ]] || fail "the message box did not close"
sleep 1
kill -0 "$second" 2>/dev/null || fail "the editor did not go on after the message"

kill -0 "$pid" 2>/dev/null || fail "the editor is no longer running"
echo "PASS: copy and paste with another program; files from the command line"
