#!/usr/bin/env bash
# Installs, builds and runs the whole suite: a normal build (hardened like the
# README's package build; its tests build the .deb and run lintian on it), an
# AddressSanitizer + UndefinedBehaviorSanitizer build, a ThreadSanitizer build
# of everything but the dialog, and short runs of the fuzz targets; warnings
# are errors in all of them. Also builds the product alone, the way a
# distribution would (no tests, demo or benchmarks), which must not need
# umockdev. Exits non-zero on the first failure. Each tree's suite runs while
# the next tree compiles, and its output is shown when it is collected.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

# Every tree compiles through ccache: the product's tree is the normal one's
# flags again, and a second run of this script recompiles only what changed.
speedups=()
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$PWD/.ccache} CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  speedups+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Each phase's header says how long the script has run, so a slow phase shows.
phase() { echo "== $* == (at $((SECONDS / 60)) min $((SECONDS % 60)) s)"; }

# Two tests a core: most of their time is spent waiting for emulated devices
# and 1 ms polls, and they are built to pass on a loaded machine.
run_suite() {  # <build dir> <ctest args...>
  local dir=$1; shift
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$((jobs * 2))" "$@"
}

# A tree's suite mostly waits, so it runs while the next tree compiles: its
# output goes to a log, shown whole when it is collected.
suite_pid=""
suite_log=""
trap '[ -z "$suite_pid" ] || kill "$suite_pid" 2>/dev/null || true' EXIT
start_suite() {  # <build dir> <ctest args...>
  suite_log=$(mktemp)
  run_suite "$@" >"$suite_log" 2>&1 &
  suite_pid=$!
  echo "(the suite of $1 runs beside what follows)"
}
collect_suite() {
  [ -n "$suite_pid" ] || return 0
  local status=0
  wait "$suite_pid" || status=$?
  cat "$suite_log"
  rm -f "$suite_log"
  suite_pid=""
  return "$status"
}

phase "normal build"
# Line tables only: enough for backtraces, and a quarter less compile time.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_WERROR=ON "${speedups[@]}" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
cmake --build build -j "$jobs"
# The fwupd plugin is built and tested here when scripts/install-deps.sh has
# fetched fwupd's source; configure says why when it is skipped.
start_suite build

phase "the product alone (no tests, demo or benchmarks)"
# The same flags as the normal build, so that ccache has most objects already.
rm -rf build-product && mkdir build-product
cmake -S . -B build-product -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_WERROR=ON "${speedups[@]}" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DBUILD_TESTING=OFF -DZORVIK_BUILD_DEMO=OFF -DZORVIK_BUILD_BENCH=OFF | tee build-product/configure.log
# Nothing in this configuration may look for umockdev (pkg-config or the
# wrapper), or a packager would need it installed.
if grep -i umockdev build-product/CMakeCache.txt build-product/configure.log; then
  echo "the product's configuration looks for umockdev" >&2
  exit 1
fi
cmake --build build-product -j "$jobs" --target zorvik-updater

phase "AddressSanitizer + UndefinedBehaviorSanitizer"
# The sanitizer trees compile their Qt libraries as one unit each; the normal
# tree compiles the product file by file, as a distribution does.
# Line tables only, as in the other trees: reports keep file and line.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVIK_WERROR=ON "${speedups[@]}" \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
  -DZORVIK_SANITIZE=address,undefined -DZORVIK_BUILD_BENCH=OFF -DZORVIK_UNITY_BUILD=ON \
  `# fwupdtool and the fwupd daemon are not instrumented: an ASan plugin cannot load into them` -DZORVIK_BUILD_FWUPD=OFF
cmake --build build-asan -j "$jobs"
phase "the normal suite's result"
collect_suite
start_suite build-asan

phase "ThreadSanitizer"
# Every thread that is not Qt Widgets: the areas below, without the dialog's
# (app/gui, app/umockdev) and the packaging tests. The
# application is still built: the command line's process tests run the
# product executable.
tsan_areas="platform/unit;platform/bus;platform/umockdev;worker/unit;hid/unit;hid/umockdev;emulator/unit"
tsan_areas+=";emulator/umockdev;devices/unit;devices/umockdev;update/unit;update/umockdev;cli/unit"
tsan_areas+=";cli/process;cli/umockdev"
tsan_areas+=";soak/unit;soak/umockdev"
# -O1 keeps the umockdev and soak runs short; assertions stay on.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_WERROR=ON "${speedups[@]}" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DZORVIK_SANITIZE=thread -DZORVIK_BUILD_BENCH=OFF -DZORVIK_UNITY_BUILD=ON "-DZORVIK_TEST_AREAS=$tsan_areas" \
  `# fwupd (tool and daemon) and its GLib are not instrumented: TSan would see only the plugin` -DZORVIK_BUILD_FWUPD=OFF
cmake --build build-tsan -j "$jobs"
phase "the AddressSanitizer suite's result"
collect_suite
start_suite build-tsan -LE gui

phase "fuzz smoke runs"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${speedups[@]}" \
  -DZORVIK_WERROR=ON -DZORVIK_BUILD_FUZZ=ON -DZORVIK_BUILD_TESTS=OFF -DZORVIK_BUILD_GUI=OFF -DZORVIK_BUILD_BENCH=OFF
cmake --build build-fuzz -j "$jobs" --target zorvik_fuzzers
# Short runs: beside the ThreadSanitizer suite, which is still going.
run_suite build-fuzz -L fuzz
phase "the ThreadSanitizer suite's result"
collect_suite

phase "all suites passed"
