#!/usr/bin/env bash
# A long fuzzing run on this machine: every fuzz target (or the ones named) for ten minutes
# each (FUZZ_MINUTES), from a seed of the run's own (FUZZ_SEED to repeat one), with the same
# memory limits and dictionaries as the runs under ctest. The corpus grows in
# fuzz-corpus/<target> and is kept between runs. Each input that fails (a crash, a leak, a
# hang, too much memory) is copied into fuzz/seeds/<target>/, so that once the fault is
# mended it stays a seed that every later run, in CI too, starts from; the run ends with the
# list of them.
#
# Usage: scripts/fuzz-long.sh [fuzz_bmp fuzz_document fuzz_layerfile]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${FUZZ_MINUTES:-10}
seed=${FUZZ_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
jobs=$(nproc)

cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in fuzz/fuzz_*.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi
cmake --build build/fuzz -j"$jobs" --target "${targets[@]}"

echo "Seed $seed, $minutes minutes a target (FUZZ_SEED=$seed repeats this run)"
findings=()
status=0
for target in "${targets[@]}"; do
    corpus=fuzz-corpus/$target
    artifacts=$(mktemp -d)
    mkdir -p "$corpus" "fuzz/seeds/$target"
    dictionary=()
    [ -f "fuzz/$target.dict" ] && dictionary=(-dict="fuzz/$target.dict")
    echo "== $target"
    # The same limits as under ctest; -fork keeps going past a finding, so one run of the
    # full length can find several.
    "build/fuzz/fuzz/$target" -seed="$seed" -max_total_time=$((minutes * 60)) \
        -malloc_limit_mb=192 -rss_limit_mb=1024 -timeout=10 -fork=1 -ignore_crashes=1 \
        -ignore_timeouts=1 -ignore_ooms=1 -artifact_prefix="$artifacts/" "${dictionary[@]}" \
        "$corpus" "fuzz/seeds/$target" || status=$?
    for file in "$artifacts"/*; do
        [ -f "$file" ] || continue
        seedfile=fuzz/seeds/$target/found_$(basename "$file")
        cp "$file" "$seedfile"
        findings+=("$seedfile")
    done
    rm -rf "$artifacts"
done

if [ ${#findings[@]} -gt 0 ]; then
    echo "Inputs that failed, now seeds (mend the fault, then commit them):"
    printf '  %s\n' "${findings[@]}"
    exit 1
fi
echo "No failing input found."
exit "$status"
