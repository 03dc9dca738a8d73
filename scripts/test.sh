#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR="${BUILD_DIR:-build}"
JOBS="${JOBS:-$(nproc)}"
source scripts/test-env.sh "$BUILD_DIR"
cd "$BUILD_DIR"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j "$JOBS" --timeout 300
