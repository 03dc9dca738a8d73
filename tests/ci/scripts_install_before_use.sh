#!/usr/bin/env bash
# Every script the README or CI runs installs what it needs before it uses
# it: on a fresh machine no tool that scripts/install-deps.sh brings in is
# called before install-deps.sh (directly, or through a script that runs it
# first) has run.
# Usage: scripts_install_before_use.sh SOURCE_DIR
set -uo pipefail
cd "$1"
# What install-deps.sh installs and the scripts call by name.
tools='xvfb-run|cmake|ctest|ninja|clang|clang\+\+|curl|zip|unzip|dpkg-source'
# Scripts that run install-deps.sh before anything else.
installers='scripts/(install-deps|build|fuzz-build|test|run|sanitize|tsan-check|fuzz|fuzz-regress)\.sh'
run_installer="(^|[[:space:];&|(])bash[[:space:]]+\"?(\\\$\\(pwd\\)/)?($installers)"
use_tool="(^|[[:space:];&|(\"])($tools)([[:space:]]|\$)"
status=0
for script in .ci/run scripts/*.sh; do
  [ "$script" = scripts/install-deps.sh ] && continue
  [ "$script" = scripts/test-env.sh ] && continue # sourced after the install
  installed=0
  line_number=0
  while IFS= read -r line; do
    line_number=$((line_number + 1))
    code="${line%%#*}"
    [ -z "${code//[[:space:]]/}" ] && continue
    if [[ "$code" =~ $run_installer ]]; then
      # A script is no installer of its own before it has run install-deps.
      [ "${BASH_REMATCH[3]}" = "$script" ] || installed=1
      continue
    fi
    if [ "$installed" -eq 0 ] && [[ "$code" =~ $use_tool ]]; then
      echo "$script:$line_number: ${BASH_REMATCH[2]} is used before scripts/install-deps.sh has run: $line"
      status=1
    fi
  done <"$script"
done
exit $status
