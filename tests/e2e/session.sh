# The session both end-to-end tests share, sourced by each: the real editor in an X server
# of its own (Xvfb), and the steps a user takes with xdotool (a drag with the rectangle
# tool, answering a file dialog, saving and loading the layer file, saving the screen).
#
# A sourcing script that sets open_file first has the editor open that file from its
# command line. TESSARO_SCREEN_PIXEL names the screen_pixel program.
#
# Run as `test.sh path/to/tessaro`, the sourcing script starts itself again with an X server
# of its own (Xvfb) and a temporary folder. Without Xvfb, xauth or xdotool it exits 77
# (skipped), except under CI=true: there the set-up installs them, so a missing one fails the
# test instead of letting the only tests of the real window pass unseen. Every step waits for what makes it
# valid or shows it done (a window, a title, a file, a pixel), never for a fixed time, with a
# bound of wait_limit seconds: a busy machine makes the editor slow, not the test wrong, and
# a window that never comes fails instead of hanging.
set -euo pipefail

if [[ "${1:-}" != --session ]]; then
    app=${1:?usage: $(basename "$0") path/to/tessaro}
    for tool in Xvfb xauth xdotool; do
        if ! command -v "$tool" >/dev/null; then
            if [[ "${CI:-}" == true ]]; then
                echo "FAIL: $tool is not installed" >&2
                exit 1
            fi
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
    work=$(mktemp -d)
    xvfb=""
    trap '[[ -z "$xvfb" ]] || kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
    # An X server of the session's own. Xvfb picks a free display itself and names it
    # (-displayfd), so sessions started at once never share one (xvfb-run -a can hand two of
    # them the same number under load); its key stays in the session's folder. Without
    # -noreset the server resets whenever its last client leaves, as when a step kills the
    # editor, and an editor started during the reset cannot connect.
    cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    xauth -q -f "$work/Xauthority" add :0 . "$cookie"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -auth "$work/Xauthority" \
        3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 600); do
        [[ -s "$work/display" ]] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    [[ -s "$work/display" ]] || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
    export DISPLAY=":$(cat "$work/display")" XAUTHORITY="$work/Xauthority"
    xauth -q add "$DISPLAY" . "$cookie"
    timeout --kill-after=10 "${TESSARO_E2E_TIMEOUT:-840}" \
        bash ${E2E_TRACE:+-x} "$0" --session "$(realpath "$app")" "$work"
    exit $?
fi

app=$2
work=$3
# The program that reads the screen (screen_pixel, built beside the editor).
screen_pixel=${TESSARO_SCREEN_PIXEL:?TESSARO_SCREEN_PIXEL names the screen_pixel program}
export QT_QPA_PLATFORM=xcb
# The editor's settings (its recent files) and its recovery files stay in the temporary
# folder, not the user's.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_STATE_HOME="$work/state"
mkdir -p "$HOME"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Every editor started, ended with the session.
editors=()
trap 'kill "${editors[@]}" 2>/dev/null || true' EXIT

wait_limit=60

# Runs "$@" until it succeeds, polling; false once wait_limit seconds passed without.
wait_for() {
    local deadline=$((SECONDS + wait_limit))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# The visible windows of the editor, one a line. False when the display could not tell: a
# window that closes while xdotool asks about it fails the whole search.
editor_windows() {
    local out status=0
    out=$(xdotool search --onlyvisible --pid "$pid" 2>&1) || status=$?
    [[ "$out" != *Error* ]] || return 1
    ((status == 0)) || [[ -z "$out" ]] || return 1
    [[ -z "$out" ]] || echo "$out"
}

# The editor's windows besides its main one (a menu's list, a dialog, a box, a completion
# list), one a line.
other_windows() {
    local windows w
    windows=$(editor_windows) || return 1
    for w in $windows; do
        [[ "$w" == "$main" ]] || echo "$w"
    done
    return 0
}

# Those windows with their titles and places, for a message.
describe_windows() {
    local w
    for w in $(other_windows); do
        echo "$w \"$(xdotool getwindowname "$w" 2>/dev/null)\"" \
            "$(xdotool getwindowgeometry "$w" 2>/dev/null | tr -s '\n ' ' ')"
    done
}

# True once one of those is up; it is then other.
other_window_up() {
    other=$(other_windows | head -n1)
    [[ -n "$other" ]]
}

# True while the main window is the editor's only one, so that a click reaches it.
only_main_window() {
    local windows
    windows=$(other_windows) || return 1
    [[ -z "$windows" ]]
}

# True while the window $1 is up.
window_up() { editor_windows | grep -qx "$1"; }
window_gone() {
    local windows
    windows=$(editor_windows) || return 1
    ! grep -qx "$1" <<<"$windows"
}

# True once the editor shows a window titled $1 (the pattern); it is then named.
named_window_up() {
    local out
    out=$(xdotool search --onlyvisible --all --pid "$pid" --name "$1" 2>&1) || return 1
    [[ "$out" != *Error* ]] || return 1
    named=${out%%$'\n'*}
}

# True once no window titled $1 is up.
named_window_gone() {
    local out
    out=$(xdotool search --onlyvisible --all --pid "$pid" --name "$1" 2>&1) && return 1
    [[ -z "$out" ]]
}

# The main window: titled "Tessaro", or the file's name (or "제목 없음") and " - Tessaro" once
# there is one or a piece floats. A box the editor shows at start is titled so too; the main
# window is the one around the 380 pixels high client area.
main_window_up() {
    local w
    for w in $(xdotool search --onlyvisible --all --pid "$pid" --name '^(.* - )?Tessaro$' \
        2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
        ((HEIGHT > 380)) && main=$w && return 0
    done
    return 1
}

# Starts an editor (opening open_file when set) and waits for its main window: pid, main and
# the places below are then this editor's.
start_editor() {
    "$app" ${open_file:+"$open_file"} &
    pid=$!
    editors+=("$pid")
    main=""
    wait_for main_window_up || fail "the main window did not appear"
    place_main
}

# The places of the main window's controls, from its geometry.
place_main() {
    eval "$(xdotool getwindowgeometry --shell "$main")"
    # No window manager: the window's geometry is its own, the menu bar sits above the 380
    # pixels high client area, the 35 pixels high palette strip and the 20 pixels high status
    # bar below it, and the canvas starts at (88, 8) of the client area.
    left=$X
    top=$((Y + HEIGHT - 380 - 35 - 20))
    menu_y=$((Y + (HEIGHT - 380 - 35 - 20) / 2))
}

# True once the main window is titled as the pattern $1 says.
title_is() { xdotool getwindowname "$main" 2>/dev/null | grep -qE "$1"; }

focus_main() { xdotool windowfocus --sync "$main"; }

# Moves the pointer to the screen's (x, y) and waits until it is there. xdotool's own wait
# for the move lasts its whole timeout when the pointer is there already.
pointer_to() {
    local X Y SCREEN WINDOW
    eval "$(xdotool getmouselocation --shell 2>/dev/null)"
    [[ "$X $Y" == "$1 $2" ]] || xdotool mousemove --sync "$1" "$2"
}

at() { echo $((left + $1)) $((top + $2)); }

# The colour of the screen at (x, y) of the client area, as the X server shows it.
pixel() { "$screen_pixel" $(at "$1" "$2"); }

# Waits until the main window is the editor's only one: a list or box left over it would take
# the next click for itself (closing a popup swallows the click).
wait_for_main_alone() {
    wait_for only_main_window || fail "a window of the editor stayed over the main one: $(describe_windows)"
}

# A left drag on the canvas, with the tool chosen, from (x1, y1) to (x2, y2).
canvas_drag() {
    wait_for_main_alone
    pointer_to $(at $((88 + $1)) $((8 + $2)))
    xdotool mousedown 1
    for step in 1 2 3 4; do
        pointer_to $(at $((88 + $1 + ($3 - $1) * step / 4)) $((8 + $2 + ($4 - $2) * step / 4)))
    done
    xdotool mouseup 1
}

# The colour the editor starts with, which the rectangles below are filled with.
ink='#000000'

# True once the screen at (x, y) of the client area shows the colour $3, or not.
pixel_is() { [[ "$(pixel "$1" "$2")" == "$3" ]]; }
pixel_is_not() {
    local now
    now=$(pixel "$1" "$2") || return 1
    [[ "$now" != "$3" ]]
}

# The "네모" (filled rectangle) tool, then one drag on the canvas. Its middle must show
# something else first: a window only just mapped shows black (or what was there before)
# until the editor has painted it. Then waits until the screen shows the rectangle there, so
# that the next step starts from it.
rectangle() {
    local mx=$((88 + ($1 + $3) / 2)) my=$((8 + ($2 + $4) / 2))
    wait_for pixel_is_not "$mx" "$my" "$ink" || fail "the canvas at ($mx, $my) was not shown"
    wait_for_main_alone
    pointer_to $(at 40 179)
    xdotool click 1
    canvas_drag "$@"
    wait_for pixel_is "$mx" "$my" "$ink" ||
        fail "the rectangle from ($1, $2) to ($3, $4) was not drawn"
}

# Waits for the dialog titled $1, types the name $2 into its file name box and prints the
# dialog's window.
type_into() {
    wait_for named_window_up "^$1\$" || fail "dialog $1 did not appear"
    xdotool windowfocus --sync "$named"
    xdotool key ctrl+a
    xdotool type --delay 20 "$2"
    echo "$named"
}

# True while the dialog $1 is up with a completion list (another window of the editor) over it.
list_over() {
    local windows w
    windows=$(other_windows) || return 1
    grep -qx "$1" <<<"$windows" || return 1
    for w in $windows; do
        [[ "$w" == "$1" ]] || return 0
    done
    return 1
}

# Return on the dialog $1, then waits until it closes. An open completion list hides on Return
# and hands it on to the dialog. A second Return only follows when the dialog stayed open the
# whole wait: sent while the editor is still busy with the first, it would reach the closed
# dialog, which would confirm again and ask whether to replace the file just written.
confirm() {
    local _
    for _ in 1 2; do
        xdotool key Return
        wait_for window_gone "$1" && return 0
    done
    fail "the dialog stayed open"
}

# Waits for the dialog titled $1, types the name $2 into its file name box and confirms.
answer() {
    local dialog
    dialog=$(type_into "$1" "$2")
    confirm "$dialog"
}

# True once $1 holds something.
file_written() { [[ -s "$1" ]]; }

wait_for_file() {
    wait_for file_written "$1" || fail "$1 was not written"
}

save_layer_file() {
    focus_main
    xdotool key ctrl+s
    answer '레이어 파일 저장하기' "$1"
}

load_layer_file() {
    focus_main
    xdotool key F3
    answer '레이어 파일 불러오기' "$1"
}

# Waits for the question asked before unsaved work is lost ("변경된 내용을 저장하시겠습니까?")
# and answers "저장 안 함": the focus starts on "저장", Tab moves it on to "저장 안 함".
dont_save() {
    wait_for other_window_up || fail "the save question did not appear"
    local box=$other
    xdotool windowfocus --sync "$box"
    xdotool key Tab space
    wait_for window_gone "$box" || fail "the save question stayed open"
}

# F3 over unsaved work: the question, answered "저장 안 함", then the dialog.
load_layer_file_discarding() {
    focus_main
    xdotool key F3
    dont_save
    answer '레이어 파일 불러오기' "$1"
}

# The File menu's open list, or another window of the editor besides the main one.
menu_window() { other_window_up && echo "$other"; }

# "화면 저장" is the fourth item of the File menu and has no shortcut: open the menu once
# nothing covers the window, wait for its list and step down to the item with the arrow keys
# (the separator is skipped).
save_screen() {
    wait_for_main_alone
    focus_main
    pointer_to $((left + 14)) "$menu_y"
    xdotool click 1
    wait_for other_window_up || fail "the File menu did not open"
    xdotool key Down Down Down Down Return
    answer '그림 저장하기' "$1"
}

start_editor
