#!/usr/bin/env bash
# Test programs leave the folders of whoever runs them as they were: run
# alone, with HOME and the XDG data, configuration and cache folders
# pointing at a fresh folder as a developer's own would, the signed-in
# window, the login dialog and the web pages keep their remembered logins,
# web profile and settings in a home of their own, and the fresh folder
# holds nothing afterwards but Mesa's cache of compiled GPU programs.
# Usage: test_programs_keep_their_own_home.sh PROGRAM_FOLDER PROGRAM FILTER [PROGRAM FILTER]...
set -uo pipefail
folder="$1"
shift
if [ $# -lt 2 ] || [ $(($# % 2)) -ne 0 ]; then
  echo "usage: $0 PROGRAM_FOLDER PROGRAM FILTER [PROGRAM FILTER]..."
  exit 2
fi

runner="$(mktemp -d "${TMPDIR:-/tmp}/zel-runner-home-XXXXXX")"
logs="$(mktemp -d "${TMPDIR:-/tmp}/zel-runner-logs-XXXXXX")"
trap 'rm -rf "$runner" "$logs"' EXIT
mkdir -p "$runner/.local/share" "$runner/.config" "$runner/.cache"
export HOME="$runner"
export XDG_DATA_HOME="$runner/.local/share"
export XDG_CONFIG_HOME="$runner/.config"
export XDG_CACHE_HOME="$runner/.cache"
unset XDG_STATE_HOME MESA_SHADER_CACHE_DIR

status=0
while [ $# -ge 2 ]; do
  program="$1"
  filter="$2"
  shift 2
  name="$(basename "$program")"
  log="$logs/$name.log"
  (cd "$folder" && "$program" --gtest_filter="$filter") >"$log" 2>&1
  result=$?
  if [ $result -ne 0 ] || ! grep -q '^\[       OK \]' "$log"; then
    echo "$name --gtest_filter=$filter did not pass (exit $result):"
    tail -n 40 "$log"
    status=1
  fi
done

# What the programs left in the runner's folders: the folders made above
# and Mesa's cache are the runner's own.
left="$(cd "$runner" && find . -mindepth 1 \
  ! -path ./.local ! -path ./.local/share ! -path ./.config ! -path ./.cache \
  ! -path './.cache/mesa_shader_cache' ! -path './.cache/mesa_shader_cache/*' \
  ! -path './.cache/mesa_shader_cache_*' ! -path './.cache/mesa_shader_cache_*/*' | sort)"
if [ -n "$left" ]; then
  echo "the test programs wrote into the runner's own folders ($runner):"
  echo "$left" | head -n 60
  status=1
fi
exit $status
