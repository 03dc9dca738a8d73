#!/usr/bin/env bash
# The program folder holds what a user runs and exports: the program, the
# stand-in service, the run-time libraries and data; no test program and no
# benchmark (they have program folders of their own).
# Usage: program_folder_holds_the_program.sh BIN_DIR
set -uo pipefail
bin="$1"
[ -x "$bin/Tirnavel" ] || { echo "no program in $bin"; exit 1; }
status=0
for f in "$bin"/*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  name="$(basename "$f")"
  case "$name" in
    Tirnavel|zel-service|*.so|*.dat) ;;
    *) echo "not a file of the program: $f"; status=1 ;;
  esac
done
exit $status
