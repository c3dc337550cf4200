#!/usr/bin/env bash
# Installs what the build, the tests and the demo need on Debian 12.
# Idempotent; run as root (or through sudo).
#
# Other distributions: this script knows only apt. What the program alone
# needs (tests, demo and benchmarks off), by each distribution's names:
#
#   Build   Debian/Ubuntu  g++ cmake ninja-build pkg-config libhidapi-dev
#                          libudev-dev qt6-base-dev qt6-base-dev-tools libgl-dev
#                          qt6-tools-dev qt6-l10n-tools gettext po4a
#           Fedora         gcc-c++ cmake ninja-build pkgconf-pkg-config
#                          hidapi-devel systemd-devel qt6-qtbase-devel rpm-build
#                          qt6-qttools-devel qt6-linguist gettext po4a
#           Arch           gcc cmake ninja pkgconf hidapi systemd-libs qt6-base
#                          qt6-tools gettext po4a
#   Run     Debian/Ubuntu  libqt6widgets6 libqt6dbus6 libhidapi-hidraw0 libudev1
#                          (qt6-wayland for a native Wayland window,
#                          qt6-translations-l10n for Qt's own texts translated)
#           Fedora         qt6-qtbase-gui hidapi systemd-libs (qt6-qtwayland)
#           Arch           qt6-base hidapi systemd-libs (qt6-wayland)
#
# gettext's msgfmt merges the translations into the desktop entry and the
# AppStream metainfo. The program opens libhidapi-hidraw.so.0 at run time: it
# must be installed although nothing links it. The demo's Japanese screenshots
# need a font with Japanese glyphs (fonts-ipafont-gothic; on Fedora
# google-noto-sans-cjk-fonts, on Arch noto-fonts-cjk).
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config file dpkg-dev ccache lld
  libhidapi-dev libhidapi-hidraw0 libudev-dev
  qt6-base-dev qt6-base-dev-tools libqt6test6 qt6-qpa-plugins libgl-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n gettext fonts-ipafont-gothic
  umockdev libumockdev-dev libglib2.0-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  appstream desktop-file-utils lintian rpm rpmlint
  clang libclang-rt-14-dev
  dbus python3-dbusmock
  xvfb openbox at-spi2-core python3-pyatspi gir1.2-atspi-2.0 libglib2.0-bin libxcb1-dev
  man-db bash-completion zsh fish po4a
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
