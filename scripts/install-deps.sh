#!/usr/bin/env bash
# Installs everything Tirnavel needs to build, run and test on Debian 12.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PKGS="build-essential cmake ninja-build pkg-config qtbase5-dev qttools5-dev qttools5-dev-tools \
qtwebengine5-dev libqt5svg5-dev libogre-1.12-dev libtinyxml-dev libminizip-dev zlib1g-dev \
libcpp-httplib-dev libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool curl zip unzip \
libx11-dev libgl1-mesa-dri mesa-utils fonts-dejavu-core fonts-liberation fonts-wqy-microhei locales \
clang libclang-rt-14-dev qttranslations5-l10n"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
