#!/usr/bin/env bash
# Runs every fuzz target once over its seed corpus (tests/fuzz/corpus/TARGET)
# and every crash input ever found (tests/fuzz/crashes/TARGET): a regression
# run of seconds. Fails on the first input that crashes or trips a sanitizer.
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
ROOT="$(pwd)"
FUZZ_DIR="${FUZZ_DIR:-build-fuzz}"
bash scripts/fuzz-build.sh
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for target in "$FUZZ_DIR"/fuzz/*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  inputs=()
  for dir in "$ROOT/tests/fuzz/corpus/$name" "$ROOT/tests/fuzz/crashes/$name"; do
    [ -d "$dir" ] && while IFS= read -r -d '' f; do inputs+=("$f"); done < <(find "$dir" -type f -print0 | sort -z)
  done
  if [ "${#inputs[@]}" -eq 0 ]; then
    echo "fuzz-regress: $name has no seed corpus in tests/fuzz/corpus/$name"; status=1; continue
  fi
  if "$target" "${inputs[@]}" >"$FUZZ_DIR/$name.regress.log" 2>&1; then
    echo "fuzz-regress: $name: ${#inputs[@]} inputs ok"
  else
    echo "fuzz-regress: $name FAILED (log: $FUZZ_DIR/$name.regress.log)"; tail -n 40 "$FUZZ_DIR/$name.regress.log"; status=1
  fi
done
exit $status
