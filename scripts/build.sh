#!/usr/bin/env bash
# Configures and builds Tirnavel into BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
# The compiler, cmake, ninja and the libraries first.
bash scripts/install-deps.sh
BUILD_DIR="${BUILD_DIR:-build}"
JOBS="${JOBS:-$(nproc)}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
