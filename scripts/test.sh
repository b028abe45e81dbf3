#!/usr/bin/env bash
# Builds and runs every test: the format and layer checks, a normal build, a build under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

# Every program the steps below call, checked once here so that a machine without one stops
# with its name instead of deep inside a step.
required=(cmake ctest cpack c++ clang++ clang-format strip file dpkg-deb dpkg-shlibdeps apt-get
    desktop-file-validate appstreamcli update-mime-database xvfb-run Xvfb xauth xdotool
    timeout realpath cmp awk)
missing=()
for program in "${required[@]}"; do
    command -v "$program" >/dev/null || missing+=("$program")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Missing after scripts/deps.sh: ${missing[*]}" >&2
    exit 1
fi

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
ctest --test-dir build/release --output-on-failure --no-tests=error -j"$jobs"

echo "== Install and package"
app_id=org.tessaro.Tessaro
desktop-file-validate "data/$app_id.desktop"
appstreamcli validate --no-net --strict "data/$app_id.metainfo.xml"
# Every file of the install in its standard place under a temporary prefix, the layer file's
# type as the desktop's MIME database reads it, and the installed editor starting (still
# running after a few seconds, so timeout's 124).
prefix=$(mktemp -d)
cmake --install build/release --prefix "$prefix"
installed=(bin/tessaro "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml"
    "share/mime/packages/$app_id.xml" "share/icons/hicolor/scalable/apps/$app_id.svg"
    share/tessaro/translations/tessaro_en.qm share/doc/tessaro/guide/ko/index.html
    share/doc/tessaro/guide/en/index.html share/doc/tessaro/guide/pictures/en/window.png)
for size in 16 24 32 48 64 128 256; do
    installed+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${installed[@]}"; do
    [ -s "$prefix/$file" ] || { echo "Not installed: $file" >&2; exit 1; }
done
[ -x "$prefix/bin/tessaro" ] || { echo "Not executable: bin/tessaro" >&2; exit 1; }
desktop-file-validate "$prefix/share/applications/$app_id.desktop"
update-mime-database "$prefix/share/mime"
grep -qxF 'application/x-tessaro-layers:*.ilf' "$prefix/share/mime/globs" ||
    { echo "*.ilf is not application/x-tessaro-layers" >&2; exit 1; }
started=0
timeout 5 "$prefix/bin/tessaro" || started=$?
[ "$started" -eq 124 ] || { echo "The installed editor did not start ($started)" >&2; exit 1; }
# In English too, from the translation installed beside it.
started=0
TESSARO_LANG=en timeout 5 "$prefix/bin/tessaro" || started=$?
[ "$started" -eq 124 ] || { echo "The installed editor did not start in English ($started)" >&2; exit 1; }
rm -rf "$prefix"
# The Debian package: its files under /usr, dependencies that apt can satisfy here.
rm -f build/release/tessaro_*.deb
(cd build/release && cpack -G DEB)
deb=$(ls build/release/tessaro_*.deb)
dpkg-deb -I "$deb"
dpkg-deb -c "$deb" | grep " ./usr/bin/tessaro$" >/dev/null ||
    { echo "$deb holds no /usr/bin/tessaro" >&2; exit 1; }
for file in tessaro/translations/tessaro_en.qm doc/tessaro/guide/ko/index.html \
    doc/tessaro/guide/en/index.html; do
    dpkg-deb -c "$deb" | grep " ./usr/share/$file$" >/dev/null ||
        { echo "$deb holds no /usr/share/$file" >&2; exit 1; }
done
dpkg-deb -f "$deb" Depends | grep libqt6widgets6 >/dev/null ||
    { echo "$deb does not depend on Qt's widgets" >&2; exit 1; }
apt-get install --simulate "./$deb" >/dev/null

echo "== Sanitizer build (ASan + UBSan)"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DTESSARO_SANITIZE=ON -DTESSARO_BENCH=OFF \
    -DCMAKE_COMPILE_WARNING_AS_ERROR="$werror"
cmake --build build/asan -j"$jobs"
status=0
# Qt is built without frame pointers, so only the slower unwinder reaches the Qt frames that
# the error-box tests' leak suppressions name (tests/ui/QtDispatchLeaks.cpp, compiled into
# those tests alone); ten frames of each allocation keep its cost low.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0:malloc_context_size=10 \
LSAN_OPTIONS=print_suppressions=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/asan --output-on-failure --no-tests=error -j"$jobs" || status=$?
bash scripts/lsan-summary.sh build/asan/Testing/Temporary/LastTest.log
[ "$status" -eq 0 ] || exit "$status"

echo "== ThreadSanitizer build of the compositor and the tiled surface"
# Only the surface, the document and their tests; clang 14's TSan aborts on some kernels'
# memory layout unless the address space is not randomised, which setarch -R turns off.
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_TSAN=ON -DTESSARO_BENCH=OFF \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_COMPILE_WARNING_AS_ERROR="$werror"
# The build lists the tests by running the program, so it runs without randomisation too.
setarch "$(uname -m)" -R cmake --build build/tsan -j"$jobs" --target document_tests platform_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    setarch "$(uname -m)" -R ctest --test-dir build/tsan --output-on-failure --no-tests=error \
    -j"$jobs" -R '^(Seeds/)?Composite|^TileSurface\.Snapshot'

echo "== Fuzz targets"
cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++
cmake --build build/fuzz -j"$jobs"
ctest --test-dir build/fuzz --output-on-failure --no-tests=error -j"$jobs"
