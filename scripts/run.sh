#!/usr/bin/env bash
# Installs what is missing, builds, starts the local stand-in service with the
# demo user (its database and demo catalogue are set up by the first start on
# the data folder), points the program at it and starts Tirnavel. The service stops
# when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR="${BUILD_DIR:-build}"
BIN="$BUILD_DIR/bin"
DATA="${ZEL_SERVICE_DATA:-$BUILD_DIR/service-data}"
DEMO_USER="${ZEL_DEMO_USER:-demo}"
DEMO_PASSWORD="${ZEL_DEMO_PASSWORD:-demo123}"

mkdir -p "$DATA"
printf '%s\n' "$DEMO_PASSWORD" | "$BIN/zel-service" add-user --data "$DATA" --user "$DEMO_USER" --kind 10 >/dev/null

rm -f "$DATA/port"
"$BIN/zel-service" serve --data "$DATA" --port 0 --port-file "$DATA/port" --quiet &
SERVICE=$!
trap 'kill "$SERVICE" 2>/dev/null || true; wait "$SERVICE" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  [ -s "$DATA/port" ] && break
  sleep 0.1
done
PORT="$(cat "$DATA/port")"
printf '[ServerIP]\nserver=127.0.0.1:%s\n' "$PORT" > "$BIN/serInfo.ini"
# The web windows' browser: Chromium's sandbox cannot run as root, and
# software rendering needs no GPU.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
echo "Stand-in service on 127.0.0.1:$PORT; sign in as '$DEMO_USER' with password '$DEMO_PASSWORD'."

if [ -z "${DISPLAY:-}" ]; then
  echo "No DISPLAY: starting the program on a virtual screen (xvfb-run)."
  xvfb-run -a -s "-screen 0 1280x1024x24" "$BIN/Tirnavel"
else
  "$BIN/Tirnavel"
fi
