#!/usr/bin/env bash
# Takes the README's screenshot of the editor at start, on a virtual X server.
# Needs the editor built (scripts/run.sh) and ImageMagick's `import`.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
mkdir -p "$(dirname "$out")"
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
    build/release/tessaro & pid=$!
    for _ in $(seq 50); do xdotool search --name "^Tessaro$" >/dev/null 2>&1 && break; sleep 0.2; done
    sleep 1
    import -window "$(xdotool search --name "^Tessaro$" | head -1)" -frame "'"$out"'"
    kill $pid'
echo "wrote $out"
