#!/usr/bin/env bash
# Installs what the build, the tests and the demo need on Debian 12.
# Idempotent; run as root (or through sudo).
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config file dpkg-dev
  libhidapi-dev libhidapi-hidraw0 libudev-dev
  qt6-base-dev qt6-base-dev-tools libqt6test6 qt6-qpa-plugins libgl-dev
  umockdev libumockdev-dev libglib2.0-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  appstream desktop-file-utils lintian
  clang libclang-rt-14-dev
  dbus python3-dbusmock
  man-db bash-completion zsh fish
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
