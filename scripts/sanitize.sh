#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# SAN_DIR (default build-asan) and runs every test under Xvfb. The only reports
# let through are OGRE 1.12's own two: its singleton downcast (by name in
# tests/sanitizers/ubsan.supp) and its picture codec's malloc/delete[]
# mismatch, which this toolchain's runtime cannot suppress by name (see
# tests/sanitizers/asan.supp): the mismatch check is off only for the tools
# run by the build and for the tests that load OGRE (labels ogre, gui,
# render). Any other report ends its test with a failure. Leak checking is not
# part of this run (Qt, Mesa and OGRE keep memory until exit by design).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
bash scripts/install-deps.sh
SAN_DIR="${SAN_DIR:-build-asan}"
JOBS="${JOBS:-$(nproc)}"
SAN="-fsanitize=address,undefined -fno-omit-frame-pointer"
ASAN_BASE="suppressions=$ROOT/tests/sanitizers/asan.supp:detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0"
# The build runs tools that write pictures through OGRE.
export ASAN_OPTIONS="$ASAN_BASE:alloc_dealloc_mismatch=0"
export UBSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers/ubsan.supp:print_stacktrace=1:halt_on_error=1"
cmake -S . -B "$SAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$SAN_DIR" -j "$JOBS"
source scripts/test-env.sh "$SAN_DIR"
cd "$SAN_DIR"
OGRE_LABELS="ogre|gui|render"
status=0
ASAN_OPTIONS="$ASAN_BASE" xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --output-on-failure -j "$JOBS" --timeout 900 -LE "$OGRE_LABELS" "$@" || status=1
ASAN_OPTIONS="$ASAN_BASE:alloc_dealloc_mismatch=0" xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --output-on-failure -j "$JOBS" --timeout 900 -L "$OGRE_LABELS" "$@" || status=1
exit $status
