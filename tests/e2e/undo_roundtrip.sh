#!/usr/bin/env bash
# End to end: the real editor in an X server of its own (Xvfb), driven with xdotool as a
# user would. Draws a filled rectangle and saves the screen, undoes it with Ctrl+Z and redoes
# it with Ctrl+Y, saving the screen after each, and compares the pictures byte for byte.
# Then types a partial name into the screen dialog so that its completion list opens,
# confirms it with Return, and checks that no list is left open and that the next drag on
# the canvas draws.
#
# Usage: undo_roundtrip.sh path/to/tessaro (see session.sh).
source "$(dirname "$0")/session.sh"

save_screen "$work/blank"
wait_for_file "$work/blank.bmp"

rectangle 30 30 150 110
save_screen "$work/drawn"
wait_for_file "$work/drawn.bmp"

# The middle of the rectangle on the screen, undone and redone.
focus_main
xdotool key ctrl+z
wait_for pixel_is_not 178 78 "$ink" || fail "Ctrl+Z did not take the rectangle off the screen"
save_screen "$work/undone"
wait_for_file "$work/undone.bmp"

focus_main
xdotool key ctrl+y
wait_for pixel_is 178 78 "$ink" || fail "Ctrl+Y did not put the rectangle back on the screen"
save_screen "$work/redone"
wait_for_file "$work/redone.bmp"

cmp -s "$work/blank.bmp" "$work/drawn.bmp" && fail "the rectangle was not drawn"
cmp "$work/blank.bmp" "$work/undone.bmp" || fail "Ctrl+Z did not bring back the blank canvas"
cmp "$work/drawn.bmp" "$work/redone.bmp" || fail "Ctrl+Y did not bring back the rectangle"

# Names sharing the prefix typed below, so that the file name box offers them.
cp "$work/blank.bmp" "$work/shot1.bmp"
cp "$work/blank.bmp" "$work/shot12.bmp"
# True once the completion list is over the dialog $1; until then the name $2 is typed again:
# the dialog learns of the files copied above from a worker thread, and a name typed before
# it did matches nothing.
list_for() {
    list_over "$1" && return 0
    xdotool key ctrl+a
    xdotool type --delay 20 "$2"
    return 1
}

# As answer, but the completion list must have come up over the dialog before Return.
answer_with_list() {
    local dialog
    dialog=$(type_into "$1" "$2")
    wait_for list_for "$dialog" "$2" || fail "typing $2 opened no completion list"
    confirm "$dialog"
}
eval "$(declare -f answer | sed '1s/^answer/plain_answer/')"
answer() { answer_with_list "$@"; }
save_screen "$work/shot"
wait_for_file "$work/shot.bmp"
answer() { plain_answer "$@"; }
left_open=$(other_windows)
if [[ -n "$left_open" ]]; then
    fail "a window of the editor stayed open after the dialog: $left_open"
fi

# One drag at once: a list left over the canvas would swallow its press.
rectangle 200 150 260 200
save_screen "$work/after"
wait_for_file "$work/after.bmp"
cmp -s "$work/redone.bmp" "$work/after.bmp" && fail "the drag after the dialog did not draw"

kill -0 "$pid" 2>/dev/null || fail "the editor is no longer running"
echo "PASS: undo and redo restore the screen byte for byte; no list outlives its dialog"
