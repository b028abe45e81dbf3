# The session both end-to-end tests share, sourced by each: the real editor in an X server
# of its own (Xvfb), and the steps a user takes with xdotool (a drag with the rectangle
# tool, answering a file dialog, saving and loading the layer file, saving the screen).
#
# A sourcing script that sets open_file first has the editor open that file from its
# command line.
#
# Run as `test.sh path/to/tessaro`, the sourcing script starts itself again inside xvfb-run
# and a temporary folder. Without xvfb-run, xauth or xdotool it exits 77 (skipped), except
# under CI=true: there the set-up installs them, so a missing one fails the test instead of
# letting the only tests of the real window pass unseen. Every wait is bounded, so a window
# that never comes fails instead of hanging.
set -euo pipefail

if [[ "${1:-}" != --session ]]; then
    app=${1:?usage: $(basename "$0") path/to/tessaro}
    for tool in xvfb-run xauth xdotool; do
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
    trap 'rm -rf "$work"' EXIT
    timeout --kill-after=10 200 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        bash ${E2E_TRACE:+-x} "$0" --session "$(realpath "$app")" "$work"
    exit $?
fi

app=$2
work=$3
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

# Starts an editor (opening open_file when set) and waits for its main window: pid, main and
# the places below are then this editor's. The title is "Tessaro", or the file's name (or
# "제목 없음") and " - Tessaro" once there is one or a piece floats. A box the editor shows at
# start is titled so too; the main window is the one around the 380 pixels high client area.
start_editor() {
    local w
    "$app" ${open_file:+"$open_file"} &
    pid=$!
    editors+=("$pid")
    main=""
    for _ in $(seq 120); do
        for w in $(xdotool search --onlyvisible --all --pid "$pid" --name '^(.* - )?Tessaro$' \
            2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$w")"
            ((HEIGHT > 380)) && main=$w && break 2
        done
        sleep 0.5
    done
    [[ -n "$main" ]] || fail "the main window did not appear"
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$main")"
    # No window manager: the window's geometry is its own, the menu bar sits above the 380
    # pixels high client area, the 20 pixels high status bar below it, and the canvas starts
    # at (88, 8) of the client area.
    left=$X
    top=$((Y + HEIGHT - 380 - 20))
    menu_y=$((Y + (HEIGHT - 380 - 20) / 2))
}

focus_main() { xdotool windowfocus --sync "$main"; }

at() { echo $((left + $1)) $((top + $2)); }

# The "네모" (filled rectangle) tool, then one drag on the canvas.
rectangle() {
    xdotool mousemove --sync $(at 40 179) click 1
    sleep 0.2
    xdotool mousemove --sync $(at $((88 + $1)) $((8 + $2))) mousedown 1
    for step in 1 2 3 4; do
        xdotool mousemove --sync $(at $((88 + $1 + ($3 - $1) * step / 4)) \
            $((8 + $2 + ($4 - $2) * step / 4)))
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 0.2
}

# Waits for the dialog titled $1, types the name $2 into its file name box and prints the
# dialog's window.
type_into() {
    local dialog
    dialog=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1) ||
        fail "dialog $1 did not appear"
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 20 "$2"
    echo "$dialog"
}

# Waits for the dialog titled $1, types the name $2 into its file name box and confirms.
# Return is pressed again while the dialog stays open: the first one may only close the
# completion list of the file name box.
answer() {
    type_into "$1" "$2" >/dev/null
    for _ in 1 2 3 4 5; do
        sleep 0.5
        xdotool search --onlyvisible --name "^$1\$" >/dev/null || return 0
        xdotool key Return
    done
    xdotool search --onlyvisible --name "^$1\$" >/dev/null && fail "dialog $1 stayed open"
    return 0
}

wait_for_file() {
    for _ in $(seq 50); do
        [[ -s "$1" ]] && return 0
        sleep 0.2
    done
    fail "$1 was not written"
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
    local box=""
    for _ in $(seq 50); do
        box=$(menu_window) && break
        sleep 0.1
    done
    [[ -n "$box" ]] || fail "the save question did not appear"
    xdotool windowfocus --sync "$box"
    sleep 0.3
    xdotool key Tab space
    for _ in $(seq 50); do
        xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$box" || return 0
        sleep 0.1
    done
    fail "the save question stayed open"
}

# F3 over unsaved work: the question, answered "저장 안 함", then the dialog.
load_layer_file_discarding() {
    focus_main
    xdotool key F3
    dont_save
    answer '레이어 파일 불러오기' "$1"
}

# The File menu's open list: a window of the editor's besides the main one.
menu_window() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [[ "$w" != "$main" ]] && echo "$w" && return 0
    done
    return 1
}

# "화면 저장" is the fourth item of the File menu and has no shortcut: open the menu, wait for
# its list and step down to the item with the arrow keys (the separator is skipped). A click
# that only closed what a dialog left open (the file name box's completion list) is repeated.
save_screen() {
    local list="" _ attempt
    for attempt in 1 2 3; do
        focus_main
        xdotool mousemove --sync $((left + 14)) "$menu_y" click 1
        for _ in $(seq 20); do
            list=$(menu_window) && break 2
            sleep 0.1
        done
    done
    [[ -n "$list" ]] || fail "the File menu did not open"
    sleep 0.3
    xdotool key Down Down Down Down Return
    answer '그림 저장하기' "$1"
}

start_editor
