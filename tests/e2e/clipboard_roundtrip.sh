#!/usr/bin/env bash
# End to end: the clipboard between the real editor and another program on the same X
# display (clipboard_peer), and files named on the editor's command line. The editor starts
# with a PNG named on its command line, which opens as the picture; Ctrl+A lifts it whole and
# Ctrl+C hands that piece to the other program with its transparent pixels. The other program then offers a picture of its own;
# Ctrl+V pastes it and Ctrl+C hands it back, pixel for pixel. Last, a second editor started
# with a file that does not exist shows its message and still starts once it is closed.
#
# Usage: clipboard_roundtrip.sh path/to/tessaro, with TESSARO_CLIPBOARD_PEER naming the
# clipboard_peer program and TESSARO_FORMATS the folder of format pictures (see session.sh).
peer=${TESSARO_CLIPBOARD_PEER:?}
formats=${TESSARO_FORMATS:?}
open_file="$formats/rgba_pillow.png"
source "$(dirname "$0")/session.sh"

# True once the clipboard holds exactly the picture $1; what the other program found last is
# kept for the message.
clipboard_holds() { "$peer" expect "$1" 2>"$work/expect.err"; }

focus_main
xdotool key ctrl+a
xdotool key ctrl+c
wait_for clipboard_holds "$formats/rgba_pillow.expected.bmp" ||
    fail "the other program did not get the piece the command line opened: $(cat "$work/expect.err")"

"$peer" put "$formats/pal_trns_pillow.png" >"$work/put.out" &
put=$!
wait_for grep -q ready "$work/put.out" || fail "the other program could not take the clipboard"
focus_main
xdotool key ctrl+v
xdotool key ctrl+c
# Copying took the clipboard over, which ends the other program.
peer_ended() { ! kill -0 "$put" 2>/dev/null; }
wait_for peer_ended || fail "the editor's copy did not take the clipboard"
wait_for clipboard_holds "$formats/pal_trns_pillow.expected.bmp" ||
    fail "the picture pasted from the other program did not come back out: $(cat "$work/expect.err")"

# A second editor, named on its command line a file that does not exist: its window and,
# over it, the message box.
first=$pid
"$app" "$work/missing.png" &
pid=$!
editors+=("$pid")
wait_for main_window_up || fail "the editor started with a missing file showed no window"
wait_for other_window_up || fail "the editor started with a missing file showed no message"
box=$other
xdotool windowfocus --sync "$box"
xdotool key Return
wait_for window_gone "$box" || fail "the message box did not close"
# It goes on: its File menu opens and closes.
place_main
wait_for_main_alone
pointer_to $((left + 14)) "$menu_y"
xdotool click 1
wait_for other_window_up || fail "the editor did not go on after the message"
xdotool key Escape
wait_for window_gone "$other" || fail "the File menu did not close"

kill -0 "$first" 2>/dev/null || fail "the editor is no longer running"
echo "PASS: copy and paste with another program; files from the command line"
