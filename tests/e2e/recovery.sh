# What the recovery tests share, sourced after session.sh: the recovery files, the offer
# at start and the clicks on the window's controls.

# The recovery files of every editor, one a line.
recovery_files() {
    find "$XDG_DATA_HOME" -name '*.tsr' 2>/dev/null | sort
}

# True once at least $1 recovery files exist.
recovery_count_at_least() { (($(recovery_files | wc -l) >= $1)); }
no_recovery_file() { [[ -z "$(recovery_files)" ]]; }

# Waits until at least $1 recovery files exist.
wait_for_recovery() {
    wait_for recovery_count_at_least "$1" || fail "fewer than $1 recovery files were written"
}

# Each recovery file's inode and change time: a write replaces the file.
recovery_state() {
    recovery_files | while read -r file; do stat -c '%i %z' "$file" 2>/dev/null; done
}

# True once the recovery files differ from $1 and then stay the same while the editor's timer
# fires ten times: a change is written at the next tick, and one written while the change
# was made is written again.
recovery_settled_since() {
    local now
    now=$(recovery_state)
    [[ "$now" != "$1" ]] || return 1
    for _ in $(seq 10); do
        sleep "$(awk "BEGIN { print ${TESSARO_RECOVERY_INTERVAL_MS:-300} / 1000 }")"
        [[ "$(recovery_state)" == "$now" ]] || return 1
    done
}

# A left click at (x, y) of the client area, once nothing covers the window.
client_click() {
    wait_for_main_alone
    pointer_to $(at "$1" "$2")
    xdotool click 1
}

# Waits for the offer of recovered work and answers it with the key $1: Return restores
# ("복구", the default), Escape keeps the file for later ("나중에").
answer_offer() {
    wait_for other_window_up || fail "the offer did not appear"
    local box=$other
    xdotool windowfocus --sync "$box"
    xdotool key "$1"
    wait_for window_gone "$box" || fail "the offer stayed open"
}

# Waits until a window of the editor is titled as the pattern $1 says; the restored work
# is taken in after the offer closes, so the title follows a moment later.
wait_for_title() { wait_for named_window_up "$1"; }

# No window of the editor besides its main one while the editor starts and for two seconds
# more: nothing was offered. A slow start only makes the look longer, and a late offer would
# still stop the drags that follow.
expect_no_offer() {
    for _ in $(seq 20); do
        menu_window >/dev/null && fail "an offer appeared"
        sleep 0.1
    done
}
