#!/usr/bin/env bash
# Runs one test of a 3D suite without an X display (so OGRE cannot start) in
# each setting and checks the outcome: a failure unless a developer outside
# CI asked for skipping.
set -u
suite="$1"
filter='--gtest_filter=*.*'
status=0

run() { # expected-outcome description env-assignments...
    local expected="$1" what="$2"
    shift 2
    local output code
    output="$(env -u DISPLAY -u CI -u ZEL_TEST_ALLOW_OGRE_SKIP "$@" "$suite" "$filter" 2>&1)"
    code=$?
    case "$expected" in
    fail)
        if [ "$code" -eq 0 ] || ! grep -q "OGRE cannot start" <<<"$output" || grep -q "\[  SKIPPED \]" <<<"$output"; then
            echo "FAIL: $what: expected the suite to fail (exit $code)"; echo "$output" | tail -n 20; status=1
        else
            echo "ok: $what fails"
        fi ;;
    skip)
        if [ "$code" -ne 0 ] || ! grep -q "\[  SKIPPED \]" <<<"$output" || grep -q "\[  FAILED  \]" <<<"$output"; then
            echo "FAIL: $what: expected the suite to skip (exit $code)"; echo "$output" | tail -n 20; status=1
        else
            echo "ok: $what skips"
        fi ;;
    esac
}

run fail "no setting"
run fail "CI=true" CI=true
run fail "CI=true with the developer setting" CI=true ZEL_TEST_ALLOW_OGRE_SKIP=1
run fail "developer setting switched off" ZEL_TEST_ALLOW_OGRE_SKIP=0
run skip "developer setting outside CI" ZEL_TEST_ALLOW_OGRE_SKIP=1
run skip "developer setting with CI=false" ZEL_TEST_ALLOW_OGRE_SKIP=1 CI=false
exit $status
