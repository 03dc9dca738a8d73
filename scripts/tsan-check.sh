#!/usr/bin/env bash
# Builds the 3D view's tests and the product panel's thumbnail loader tests
# with ThreadSanitizer and runs the scene-loading tests (among them ten loads
# back to back) and the loader's (start and stop in every order, a stop while
# a file is read): the program's two worker threads. Reports inside libraries that are
# not built with the sanitizer are suppressed (tests/sanitizers/tsan.supp).
# The tools the build runs (media, demo library) are the ordinary build's:
# under the sanitizer they would stop on reports inside Qt's thread pool.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
bash scripts/install-deps.sh
bash scripts/build.sh
HOST_BUILD="$ROOT/${BUILD_DIR:-build}"
TSAN_DIR="${TSAN_DIR:-build-tsan}"
cmake -S . -B "$TSAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
  -DZEL_HOST_BUILD="$HOST_BUILD" >/dev/null
cmake --build "$TSAN_DIR" -j "${JOBS:-$(nproc)}" --target viewport_tests products_thumbnails_tests ZelEffect zel_media
# The demo library comes from the ordinary build, into the program folder and
# the tests' program folder the test programs run from.
cp -r "$HOST_BUILD/bin/Module" "$HOST_BUILD/bin/cat_list" "$HOST_BUILD/bin/User" "$TSAN_DIR/bin/"
cmake -DFROM="$TSAN_DIR/bin" -DTO="$TSAN_DIR/tests-bin" -P cmake/CopyProgramFolder.cmake
source scripts/test-env.sh "$TSAN_DIR"
cd "$TSAN_DIR/tests-bin"
TSAN_OPTIONS="halt_on_error=1 report_signal_unsafe=0 suppressions=$ROOT/tests/sanitizers/tsan.supp" \
  xvfb-run -a -s "-screen 0 1280x1024x24" ./viewport_tests --gtest_filter='SceneLoad.*'
TSAN_OPTIONS="halt_on_error=1 report_signal_unsafe=0 suppressions=$ROOT/tests/sanitizers/tsan.supp" \
  QT_QPA_PLATFORM=offscreen ../tests/products_thumbnails_tests
