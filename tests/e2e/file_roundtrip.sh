#!/usr/bin/env bash
# End to end: the real editor in an X server of its own (Xvfb), driven with xdotool as a
# user would. Draws a filled rectangle, saves the layer file and the screen through the
# dialogs, draws over it, loads the layer file back with F3 (answering "저장 안 함" to the
# question it asks first), saves the screen again and compares the two pictures byte for
# byte.
#
# Usage: file_roundtrip.sh path/to/tessaro (see session.sh).
source "$(dirname "$0")/session.sh"

save_screen "$work/blank"
wait_for_file "$work/blank.bmp"

rectangle 30 30 150 110
save_layer_file "$work/drawing"
wait_for_file "$work/drawing.ilf"
save_screen "$work/first"
wait_for_file "$work/first.bmp"

rectangle 100 60 250 200
save_screen "$work/over"
wait_for_file "$work/over.bmp"

# The second rectangle is unsaved: F3 asks first, and "저장 안 함" lets it go.
load_layer_file_discarding "$work/drawing.ilf"
wait_for title_is '^drawing\.ilf - Tessaro$' || fail "the layer file was not loaded"
save_screen "$work/second"
wait_for_file "$work/second.bmp"

kill -0 "$pid" 2>/dev/null || fail "the editor is no longer running"
cmp -s "$work/blank.bmp" "$work/first.bmp" && fail "the first rectangle was not drawn"
cmp -s "$work/first.bmp" "$work/over.bmp" && fail "the second rectangle was not drawn"
cmp "$work/first.bmp" "$work/second.bmp" || fail "the reloaded layers differ from the saved ones"
echo "PASS: $(stat -c %s "$work/first.bmp") bytes, equal after the round trip"
