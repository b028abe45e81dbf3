#!/usr/bin/env bash
# End to end: work survives a crash. The same work is done twice: once saved as the
# reference, once left unsaved until the recovery file has been written and the editor is
# killed (SIGKILL). The next editor offers the work; accepted, it is unsaved work of its
# file again, and saving it gives the reference's bytes: every layer, the visibility and
# the floating piece (dropped by the save onto the current layer) as they were.
#
# Usage: recovery_roundtrip.sh path/to/tessaro (see session.sh).
export TESSARO_RECOVERY_INTERVAL_MS=300
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/recovery.sh"

# Two layers, a rectangle on each; a piece cut out of the upper one and left floating; the
# lower one current and hidden. The layer file $1 is the current file.
make_work() {
    rectangle 30 30 150 110
    save_layer_file "$1"
    wait_for_file "$1.ilf"
    client_click 527 360 # "Add"
    client_click 550 31  # row 0, Layer1
    rectangle 100 60 250 200
    client_click 18 64 # "오리기"
    client_click 40 19 # "사각영역"
    canvas_drag 120 80 200 150
    client_click 550 45 # row 1, Layer0
    # Hiding Layer0 takes its rectangle off the screen where Layer1's does not cover it.
    before_hiding=$(recovery_state)
    xdotool key space
    wait_for pixel_is_not 128 48 "$ink" || fail "Layer0 was not hidden"
}

make_work "$work/reference"
focus_main
xdotool key ctrl+s
wait_for title_is '^reference\.ilf - Tessaro$' || fail "the save did not take the work"
wait_for no_recovery_file || fail "a save left a recovery file: $(recovery_files)"
kill "$pid"

start_editor
make_work "$work/crashed"
wait_for_recovery 1
# The last write holds the last change.
wait_for recovery_settled_since "$before_hiding" || fail "the recovery file was not written again"
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
[[ -n "$(recovery_files)" ]] || fail "the crash left no recovery file"

start_editor
answer_offer Return
wait_for_title '^crashed\.ilf\* - Tessaro$' ||
    fail "the title does not show unsaved work of crashed.ilf"
focus_main
xdotool key ctrl+s
wait_for title_is '^crashed\.ilf - Tessaro$' || fail "the restored work was not saved"
cmp "$work/reference.ilf" "$work/crashed.ilf" || fail "the restored work differs from the reference"
wait_for no_recovery_file || fail "a save left a recovery file: $(recovery_files)"
kill -0 "$pid" 2>/dev/null || fail "the editor is no longer running"
echo "PASS: $(stat -c %s "$work/crashed.ilf") bytes restored after the crash"
