#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the game and the tests need, if missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config make
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libepoxy-dev
  libgl1-mesa-dri libegl1-mesa-dev libgl-dev libegl-dev libbullet-dev libcurl4-openssl-dev
  nlohmann-json3-dev libsqlite3-dev libssl-dev libglm-dev libimgui-dev libstb-dev
  fonts-dejavu-core fonts-noto-cjk xvfb xauth libcpp-httplib-dev ca-certificates
  libgtest-dev libgmock-dev libbenchmark-dev
  libdbus-1-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
