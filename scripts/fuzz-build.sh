#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into FUZZ_DIR (default build-fuzz), apart from
# the ordinary build. Used by scripts/fuzz.sh and scripts/fuzz-regress.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
FUZZ_DIR="${FUZZ_DIR:-build-fuzz}"
JOBS="${JOBS:-$(nproc)}"
FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -gline-tables-only"
export ASAN_OPTIONS="detect_leaks=0"
CC=clang CXX=clang++ cmake -S . -B "$FUZZ_DIR" -G Ninja -DZEL_FUZZ=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_RELEASE="-O1" -DCMAKE_CXX_FLAGS_RELEASE="-O1" \
  -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$FUZZ_DIR" -j "$JOBS" --target zel_fuzzers
