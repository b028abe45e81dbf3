# What the recovery tests share, sourced after session.sh: the recovery files, the offer
# at start and the clicks on the window's controls.

# The recovery files of every editor, one a line.
recovery_files() {
    find "$XDG_DATA_HOME" -name '*.tsr' 2>/dev/null | sort
}

# Waits until at least $1 recovery files exist.
wait_for_recovery() {
    for _ in $(seq 100); do
        (($(recovery_files | wc -l) >= $1)) && return 0
        sleep 0.1
    done
    fail "fewer than $1 recovery files were written"
}

# A left click at (x, y) of the client area.
client_click() {
    xdotool mousemove --sync $(at "$1" "$2") click 1
    sleep 0.3
}

# A left drag on the canvas, with the tool chosen.
canvas_drag() {
    xdotool mousemove --sync $(at $((88 + $1)) $((8 + $2))) mousedown 1
    for step in 1 2 3 4; do
        xdotool mousemove --sync $(at $((88 + $1 + ($3 - $1) * step / 4)) \
            $((8 + $2 + ($4 - $2) * step / 4)))
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 0.3
}

# Waits for the offer of recovered work and answers it with the key $1: Return restores
# ("복구", the default), Escape keeps the file for later ("나중에").
answer_offer() {
    local box=""
    for _ in $(seq 100); do
        box=$(menu_window) && break
        sleep 0.1
    done
    [[ -n "$box" ]] || fail "the offer did not appear"
    xdotool windowfocus --sync "$box"
    sleep 0.3
    xdotool key "$1"
    for _ in $(seq 50); do
        xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$box" || return 0
        sleep 0.1
    done
    fail "the offer stayed open"
}

# Waits until a window of the editor is titled as the pattern $1 says; the restored work
# is taken in after the offer closes, so the title follows a moment later.
wait_for_title() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --all --pid "$pid" --name "$1" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# No window of the editor besides its main one for two seconds: nothing was offered.
expect_no_offer() {
    for _ in $(seq 20); do
        menu_window >/dev/null && fail "an offer appeared"
        sleep 0.1
    done
}
