#!/usr/bin/env bash
# Checks the README's two commands on a fresh Debian 12 machine: makes a minimal root with
# debootstrap (from the package source this machine's apt uses), puts a clean clone of the
# repository's committed state into it, runs `bash scripts/test.sh` there exactly as the
# README writes it, then `bash scripts/run.sh` until the editor has been running for a few
# seconds, and reports both with their times.
#
# Usage: sudo bash scripts/fresh-machine.sh [--keep] [folder]
#   folder  where the root is made (default: a new folder under /var/tmp); it must not exist
#   --keep  leave the root in place afterwards (the logs are in its /root/*.log)
# Needs root (debootstrap, chroot, mounts) and network access to the package source; takes
# as long as a CI run plus the installation, about half an hour on two cores.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

keep=0
if [ "${1:-}" = --keep ]; then
    keep=1
    shift
fi
[ "$(id -u)" -eq 0 ] || { echo "fresh-machine.sh needs root (debootstrap, chroot, mounts)" >&2; exit 1; }
root=${1:-$(mktemp -d /var/tmp/tessaro-fresh.XXXXXX)}
if [ -e "$root" ] && [ -n "$(ls -A "$root")" ]; then
    echo "$root exists and is not empty" >&2
    exit 1
fi
cleanup() {
    if [ "$keep" -eq 0 ]; then
        rm -rf --one-file-system "$root"
    else
        echo "The root stays in $root"
    fi
}
trap cleanup EXIT

if ! command -v debootstrap >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap
fi

# The source files this machine's apt reads (one-line and deb822 formats), enabled ones only.
sources=()
[ -f /etc/apt/sources.list ] && sources+=(/etc/apt/sources.list)
for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sources+=("$f")
done
# The mirror that serves bookworm itself: its line or stanza in those files.
mirror=$(awk '
    /^deb / && $3 == "bookworm" { print $2; exit }
    /^URIs:/ { uri = $2 }
    /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == "bookworm") { print uri; exit } }
    /^$/ { uri = "" }
' "${sources[@]}" /dev/null)
mirror=${mirror:-http://deb.debian.org/debian}

started=$SECONDS
echo "== Minimal Debian 12 root in $root from $mirror"
mkdir -p "$root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
    { tail -n 20 "$root.debootstrap.log" >&2; exit 1; }
rm -f "$root.debootstrap.log"
# The same sources, the keyrings they name and the Acquire settings (proxies, snapshot
# dates) as this machine, so the root installs what this machine would.
rm -f "$root/etc/apt/sources.list"
for f in "${sources[@]}"; do
    cp "$f" "$root$f"
    grep -oiE '(signed-by[:=] *)[^] ]+' "$f" | sed -E 's/^[^:=]*[:=] *//' | while read -r key; do
        [ -f "$key" ] && mkdir -p "$root$(dirname "$key")" && cp "$key" "$root$key"
    done
done
for f in /etc/apt/apt.conf.d/*; do
    grep -q '^Acquire::' "$f" 2>/dev/null && cp "$f" "$root$f"
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
echo "   made in $((SECONDS - started)) s"

echo "== A clean clone of $(git -C "$repo" rev-parse --short HEAD)"
git clone -q --no-local "$repo" "$root/root/tessaro"

# Runs a command line in the root, in a mount namespace of its own so that /proc, /sys, /dev
# and the shared-memory folder are gone again when it ends, whatever way it ends.
in_root() {
    unshare --mount --propagation private bash -c '
        root=$1; shift
        mount -t proc proc "$root/proc"
        mount -t sysfs sysfs "$root/sys"
        mount --bind /dev "$root/dev"
        mount -t tmpfs tmpfs "$root/dev/shm"
        exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            bash -c "$1"' in_root "$root" "$1"
}

echo "== bash scripts/test.sh (log: /root/test.log in the root)"
started=$SECONDS
test_status=0
in_root 'cd /root/tessaro && bash scripts/test.sh' >"$root/root/test.log" 2>&1 || test_status=$?
test_time=$((SECONDS - started))
tail -n 15 "$root/root/test.log"

echo "== bash scripts/run.sh (log: /root/run.log in the root)"
# The editor counts as started when its process has been running for 10 s; run.sh builds
# first, so the wait for the process is long.
started=$SECONDS
run_status=0
in_root '
    cd /root/tessaro
    setsid bash scripts/run.sh >/root/run.log 2>&1 &
    runner=$!
    editor_running() {
        local exe
        for exe in /proc/[0-9]*/exe; do
            [ "$(readlink "$exe" 2>/dev/null)" = /root/tessaro/build/release/tessaro ] && return 0
        done
        return 1
    }
    status=1
    for _ in $(seq 1800); do
        kill -0 "$runner" 2>/dev/null || break
        if editor_running; then
            sleep 10
            editor_running && status=0
            break
        fi
        sleep 1
    done
    kill -- -"$runner" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
    exit "$status"' || run_status=$?
run_time=$((SECONDS - started))
tail -n 5 "$root/root/run.log"

echo "== Results on a fresh Debian 12 ($(date -u +%Y-%m-%dT%H:%MZ))"
report() {
    local what=$1 status=$2 seconds=$3 verdict
    if [ "$status" -eq 0 ]; then verdict=passed; else verdict="FAILED ($status)"; fi
    printf '%-22s %s in %d min %02d s\n' "$what" "$verdict" $((seconds / 60)) $((seconds % 60))
}
report "bash scripts/test.sh:" "$test_status" "$test_time"
report "bash scripts/run.sh:" "$run_status" "$run_time"
[ "$test_status" -eq 0 ] && [ "$run_status" -eq 0 ]
