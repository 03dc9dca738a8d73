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
# minizip is compiled from Debian's source of the installed version, with the
# flags above, so that the zip target's coverage reaches into the reader.
# `apt-get source` needs a deb-src entry; one for the release is added when
# none is configured.
mkdir -p "$FUZZ_DIR"
MINIZIP_DIR="$(cd "$FUZZ_DIR" && pwd)/minizip-src"
if [ ! -f "$MINIZIP_DIR/unzip.c" ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  if [ -z "$(apt-cache showsrc minizip 2>/dev/null)" ]; then
    . /etc/os-release
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$VERSION_CODENAME" "$VERSION_CODENAME" | $SUDO tee /etc/apt/sources.list.d/tirnavel-deb-src.sources >/dev/null
    $SUDO apt-get update -qq
  fi
  version="$(dpkg-query -W -f='${source:Version}' libminizip-dev)"
  fetch="$(mktemp -d)"
  (cd "$fetch" && apt-get source -qq "minizip=$version" >/dev/null 2>&1 || apt-get source -qq minizip >/dev/null)
  rm -rf "$MINIZIP_DIR"
  mv "$fetch"/minizip-*/ "$MINIZIP_DIR"
  rm -rf "$fetch"
fi
CC=clang CXX=clang++ cmake -S . -B "$FUZZ_DIR" -G Ninja -DZEL_FUZZ=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_RELEASE="-O1" -DCMAKE_CXX_FLAGS_RELEASE="-O1" \
  -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" -DZEL_MINIZIP_SOURCE_DIR="$MINIZIP_DIR" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$FUZZ_DIR" -j "$JOBS" --target zel_fuzzers
