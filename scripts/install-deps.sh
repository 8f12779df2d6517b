#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the project needs.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libglib2.0-dev libsoup-3.0-dev libssl-dev libsqlite3-dev nlohmann-json3-dev libgdk-pixbuf-2.0-dev
  libgtk-4-dev libwebkitgtk-6.0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool ccache libx11-dev
  # Fonts for every language the app offers (Arabic, Hebrew and the Indic scripts in Noto, Chinese,
  # Japanese and Korean in Noto CJK) and for the emoji of the share text.
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
  clang libclang-rt-dev llvm  # libFuzzer targets and their symbolized reports (scripts/fuzz.sh)
  libcjose-dev libpq-dev postgresql
)
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
