#!/usr/bin/env bash
# End to end: two editors at once each keep their own recovery file, and neither is offered
# the other's. Once the first is killed, a third editor is offered its work alone: kept for
# later, the file stays, and the second editor's file stays its own.
#
# Usage: recovery_two_editors.sh path/to/tessaro (see session.sh).
export TESSARO_RECOVERY_INTERVAL_MS=300
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/recovery.sh"

first=$pid
rectangle 30 30 150 110
wait_for_recovery 1

start_editor
expect_no_offer
rectangle 60 40 200 120
wait_for_recovery 2
second_files=$(recovery_files)

kill -KILL "$first"
wait "$first" 2>/dev/null || true

start_editor
answer_offer Escape
expect_no_offer
[[ "$(recovery_files)" == "$second_files" ]] ||
    fail "the recovery files changed: $(recovery_files)"
xdotool search --onlyvisible --all --pid "$pid" --name '^Tessaro$' >/dev/null ||
    fail "the third editor took work it was not to take"
echo "PASS: each editor kept its own recovery file"
