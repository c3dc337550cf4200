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
# The window's start is tested on a native Wayland compositor (weston,
# headless) with the Wayland plugin the package recommends (qt6-wayland).
#
# gettext's msgfmt merges the translations into the desktop entry and the
# AppStream metainfo. The program opens libhidapi-hidraw.so.0 at run time: it
# must be installed although nothing links it. The demo's Japanese screenshots
# need a font with Japanese glyphs (fonts-ipafont-gothic; on Fedora
# google-noto-sans-cjk-fonts, on Arch noto-fonts-cjk).
#
# Orca, speech-dispatcher and its espeak-ng module are for the screen reader
# test (tests/app/orca): Orca speaks through a speech server of the test's
# own, which synthesises into ALSA's built-in "null" device.
#
# The fwupd plugin is compiled against the source of exactly the installed
# fwupd (its plugin API is private and its headers are in no package): the
# packages from meson onwards are what `meson setup` of that source needs, and
# the end of this script fetches the source into $fwupd_cache with a deb-src
# entry for the mirror and suite the installed fwupd came from. gnome-software
# is what the fwupd tests click Update in (28 packages, about 45 s).
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config file dpkg-dev ccache
  libhidapi-dev libhidapi-hidraw0 libudev-dev
  qt6-base-dev qt6-base-dev-tools libqt6test6 qt6-qpa-plugins libgl-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n gettext fonts-ipafont-gothic
  umockdev libumockdev-dev libglib2.0-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  appstream desktop-file-utils lintian rpm rpmlint
  clang libclang-rt-14-dev
  dbus python3-dbusmock
  xvfb openbox at-spi2-core python3-pyatspi gir1.2-atspi-2.0 libglib2.0-bin libxcb1-dev
  qt6-wayland weston
  orca speech-dispatcher speech-dispatcher-espeak-ng
  man-db bash-completion zsh fish po4a
  fwupd gcab gnome-software
  meson libxmlb-dev libjcat-dev libjson-glib-dev libusb-1.0-0-dev libcurl4-gnutls-dev
  libzstd-dev hwdata python3-jinja2 python3-packaging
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

# fwupd's source, for the installed version.
fwupd_cache=/var/cache/zorvik-updater/fwupd-source
fwupd_version=$(dpkg-query -W -f='${Version}' fwupd)
fwupd_upstream=${fwupd_version#*:}
fwupd_upstream=${fwupd_upstream%-*}
if [ ! -f "$fwupd_cache/fwupd-$fwupd_upstream/meson.build" ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  if ! apt-cache showsrc "fwupd=$fwupd_version" 2>/dev/null | grep -q "^Version: $fwupd_version\$"; then
    # "500 http://deb.debian.org/debian bookworm/main amd64 Packages" under the
    # installed version: the same mirror, suite and component for the source.
    read -r uri dist < <(apt-cache policy fwupd | awk -v v="$fwupd_version" '
      $1 == "***" || $1 == v { found = ($2 == v || $1 == v) ; next }
      /^ +[0-9]+ [a-z]+:/ && found && $2 ~ /^(https?|file):/ { print $2, $3; exit }
      /^ +[^ ]+ [0-9]+$/ { found = 0 }')
    if [ -z "${uri:-}" ]; then
      echo "install-deps: no mirror found for fwupd $fwupd_version; fwupd's plugin will be skipped" >&2
      exit 0
    fi
    suite=${dist%%/*}
    component=${dist#*/}
    $SUDO tee /etc/apt/sources.list.d/zorvik-fwupd-src.sources >/dev/null <<SOURCES
Types: deb-src
URIs: $uri
Suites: $suite
Components: $component
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    $SUDO apt-get update -qq || true
  fi
  # Without the source only the plugin is skipped (configure says so): the
  # window, the command line and their tests do not need it.
  $SUDO mkdir -p "$fwupd_cache"
  if ! (cd "$fwupd_cache" && $SUDO apt-get source -qq "fwupd=$fwupd_version" >/dev/null); then
    echo "install-deps: could not fetch fwupd $fwupd_version's source; fwupd's plugin will be skipped" >&2
  fi
fi
