#!/usr/bin/env bash
# The suppression files of scripts/sanitize.sh are read by the sanitizer
# runtimes of this toolchain: a line a runtime cannot parse stops every
# instrumented program before it starts, so the whole sanitizer run would
# fail without testing anything. Builds a small program with each compiler's
# AddressSanitizer and UndefinedBehaviorSanitizer and runs it with the files.
# Usage: sanitizer_suppressions.sh SOURCE_DIR
set -u
supp="$1/tests/sanitizers"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'int main(void) { return 0; }\n' >"$work/probe.c"
status=0
checked=0
for cc in gcc clang; do
    command -v "$cc" >/dev/null || continue
    if ! "$cc" -fsanitize=address,undefined "$work/probe.c" -o "$work/probe-$cc" 2>"$work/build-$cc.log"; then
        echo "FAIL: $cc cannot build with the sanitizers"; cat "$work/build-$cc.log"; status=1; continue
    fi
    output="$(ASAN_OPTIONS="suppressions=$supp/asan.supp" UBSAN_OPTIONS="suppressions=$supp/ubsan.supp" \
        "$work/probe-$cc" 2>&1)"
    code=$?
    if [ "$code" -ne 0 ] || grep -qi "suppression" <<<"$output"; then
        echo "FAIL: $cc's runtime refuses the suppression files (exit $code): $output"; status=1
    fi
    checked=$((checked + 1))
done
if [ "$checked" -eq 0 ]; then
    echo "FAIL: no compiler to check the suppression files with"; status=1
fi
[ "$status" -eq 0 ] && echo "suppression files parse with $checked compiler runtimes"
exit $status
