#!/usr/bin/env bash
# Prints one line on the leaks the error-box tests' suppressions (tests/ui/QtDispatchLeaks.cpp)
# hid in a ctest run, from the "Suppressions used:" tables LeakSanitizer prints with
# print_suppressions=1.
# Usage: lsan-summary.sh <build>/Testing/Temporary/LastTest.log
set -euo pipefail
log=${1:?usage: lsan-summary.sh LastTest.log}
if [ ! -f "$log" ]; then
    echo "LeakSanitizer: no test log at $log"
    exit 0
fi
awk '
    /^Suppressions used:/ { table = 1; processes++; next }
    table && /^-+$/ { table = 0; next }
    table && $1 ~ /^[0-9]+$/ && $2 ~ /^[0-9]+$/ {
        leaks[$3] += $1; bytes[$3] += $2; total += $1; total_bytes += $2
    }
    END {
        if (total == 0) { print "LeakSanitizer: no leaks suppressed"; exit }
        n = 0
        for (t in leaks) names[++n] = t
        # Most frequent first.
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && leaks[names[j]] > leaks[names[j - 1]]; j--) {
                s = names[j]; names[j] = names[j - 1]; names[j - 1] = s
            }
        list = ""
        for (i = 1; i <= n; i++) list = list (i > 1 ? ", " : "") names[i] " " leaks[names[i]]
        printf "LeakSanitizer: %d leaked blocks (%d bytes) suppressed in %d test processes (%s)\n",
               total, total_bytes, processes, list
    }
' "$log"
