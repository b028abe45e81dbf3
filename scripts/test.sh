#!/usr/bin/env bash
# Builds and runs every test: the format and layer checks, a normal build, a build under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# Warnings are errors in the normal and sanitizer builds; TESSARO_WERROR=OFF in the
# environment relaxes that for a local experiment.
werror=${TESSARO_WERROR:-ON}

echo "== Format (clang-format)"
mapfile -d '' sources < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) \
    -print0 | sort -z)
if ! format_log=$(clang-format --dry-run --Werror "${sources[@]}" 2>&1); then
    echo "$format_log" | head -n 60
    echo "Files that differ from .clang-format (fix with clang-format -i):" >&2
    echo "$format_log" | grep -oE '^[^:]+\.(cpp|h):[0-9]+:[0-9]+: error' | cut -d: -f1 | sort -u >&2
    exit 1
fi

echo "== Layer check"
bash scripts/check-layers.sh

echo "== Normal build"
# Benchmarks stay configured here and in scripts/run.sh, so build/release/bench exists
# whichever of the two ran last.
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_BENCH=ON \
    -DCMAKE_COMPILE_WARNING_AS_ERROR="$werror"
cmake --build build/release -j"$jobs"
ctest --test-dir build/release --output-on-failure -j"$jobs"

echo "== Sanitizer build (ASan + UBSan)"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DTESSARO_SANITIZE=ON -DTESSARO_BENCH=OFF \
    -DCMAKE_COMPILE_WARNING_AS_ERROR="$werror"
cmake --build build/asan -j"$jobs"
status=0
# Qt is built without frame pointers, so only the slower unwinder reaches the Qt frames that
# tests/lsan.supp names; ten frames of each allocation keep its cost low.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0:malloc_context_size=10 \
LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/asan --output-on-failure -j"$jobs" || status=$?
bash scripts/lsan-summary.sh build/asan/Testing/Temporary/LastTest.log
[ "$status" -eq 0 ] || exit "$status"

echo "== Fuzz targets"
cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++
cmake --build build/fuzz -j"$jobs"
ctest --test-dir build/fuzz --output-on-failure -j"$jobs"
