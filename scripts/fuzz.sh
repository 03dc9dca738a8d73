#!/usr/bin/env bash
# A real fuzzing session: scripts/fuzz.sh TARGET SECONDS
# Targets are the sources tests/fuzz/*_fuzz.cpp (xml_nesting, scene_reader,
# catalog, remembered_logins, service_replies, effect_file, zip_member,
# scrambled_picture, dot_scene). The session starts from the seed corpus in the tree
# and grows a working corpus in FUZZ_DIR/corpus/TARGET; a crash input lands in
# FUZZ_DIR/artifacts/TARGET/. Once its cause is fixed, copy it to
# tests/fuzz/crashes/TARGET/ so that every CI run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
# What the run needs (xvfb-run, clang) is installed before it is used.
bash scripts/install-deps.sh
# Targets on a live OGRE scene (dot_scene) need an X display: without one the
# whole run goes under a virtual one.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 640x480x24" bash "$(pwd)/scripts/$(basename "$0")" "$@"
fi
export LIBGL_ALWAYS_SOFTWARE=1
if [ $# -ne 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS" >&2; exit 2
fi
TARGET="$1"; SECONDS_TO_RUN="$2"
FUZZ_DIR="${FUZZ_DIR:-build-fuzz}"
bash scripts/fuzz-build.sh
BIN="$FUZZ_DIR/fuzz/$TARGET"
if [ ! -x "$BIN" ]; then
  echo "fuzz.sh: no target $TARGET (have: $(ls "$FUZZ_DIR/fuzz" | tr '\n' ' '))" >&2; exit 2
fi
WORK="$FUZZ_DIR/corpus/$TARGET"
ARTIFACTS="$FUZZ_DIR/artifacts/$TARGET"
mkdir -p "$WORK" "$ARTIFACTS"
export ASAN_OPTIONS="detect_leaks=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$BIN" -max_total_time="$SECONDS_TO_RUN" -artifact_prefix="$ARTIFACTS/" -print_final_stats=1 \
  "$WORK" "tests/fuzz/corpus/$TARGET"
