#!/bin/sh
# Builds the fwupd plugin inside fwupd's own tree, as fwupd would carry it:
# a copy of fwupd's source with fwupd/ as plugins/zorvik/ (its sources and
# meson.build unchanged, plus the generated quirk file), built with fwupd's
# own meson (only what the plugin and its self-test need) and the self-test
# run by meson. fwupd's source and licence checks run in that tree too.
#
#   scripts/fwupd-in-tree.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR is a configured and built tree of this project (default: build),
# for the generated quirk file and the fwupd source it was built against.
# WORK_DIR (default: BUILD_DIR/fwupd-in-tree) is replaced.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
work=${2:-$build/fwupd-in-tree}
quirk=$build/fwupd/quirks.d/zorvik.quirk
source=$(sed -n 's/^ZORVIK_FWUPD_SOURCE_DIR:PATH=//p' "$build/CMakeCache.txt")
if [ -z "$source" ]; then
  version=$(sed -n 's/^ZORVIK_FWUPD_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
  [ -n "$version" ] || version=$(find /usr/lib* -maxdepth 3 -name 'fwupd-*' -type d \
    -printf '%f\n' 2>/dev/null | sed -n 's/^fwupd-//p' | head -n 1)
  source=/var/cache/zorvik-updater/fwupd-source/fwupd-$version
fi
[ -f "$source/meson.build" ] || { echo "no fwupd source in $source" >&2; exit 1; }
[ -f "$quirk" ] || { echo "no $quirk: build the zorvik_fwupd target first" >&2; exit 1; }

start=$(date +%s)
rm -rf "$work"
mkdir -p "$work"
cp -a "$source" "$work/fwupd"
tree=$work/fwupd
plugin=$tree/plugins/zorvik
mkdir "$plugin"
cp "$here"/fwupd/*.c "$here"/fwupd/*.h "$here"/fwupd/*.rs "$here/fwupd/README.md" \
  "$here/fwupd/meson.build" "$plugin/"
cp -r "$here/fwupd/tests" "$plugin/"
cp "$quirk" "$plugin/zorvik.quirk"

# Listed with fwupd's plugins, and with its fuzzers (contrib/ci/oss-fuzz.py
# takes the "# fuzzing" files and the tests/zorvik*.builder.xml seeds).
python3 - "$tree" <<'EOF'
import re, sys
tree = sys.argv[1]
path = f"{tree}/plugins/meson.build"
text = open(path).read()
text, n = re.subn(r"(\n  'wistron-dock': false,\n)", r"\1  'zorvik': false,\n", text, count=1)
assert n == 1, "plugins/meson.build: no 'wistron-dock' entry to add zorvik after"
open(path, "w").write(text)
path = f"{tree}/contrib/ci/oss-fuzz.py"
text = open(path).read()
text, n = re.subn(r'(\n(\s*)Fuzzer\("wacom-usb", pattern="wac-firmware"\),\n)',
                  r'\1\2Fuzzer("zorvik"),\n', text, count=1)
assert n == 1, "contrib/ci/oss-fuzz.py: no wacom-usb fuzzer to add zorvik after"
open(path, "w").write(text)
EOF

(cd "$tree/contrib/ci" && python3 check-source.py "$plugin"/*.c "$plugin"/*.h)
(cd "$tree" && python3 contrib/ci/check-license.py)

# As few other parts as fwupd's options allow; the build itself is limited to
# the plugin, its self-test and what they link.
meson setup --wrap-mode=nodownload "$work/build" "$tree" \
  -Dbuild=standalone -Dtests=true -Ddocs=disabled -Dman=false -Dintrospection=disabled \
  -Dplugin_flashrom=disabled -Dplugin_modem_manager=disabled -Dpolkit=disabled \
  -Dsystemd=disabled -Dpassim=disabled -Dbluez=disabled -Dcbor=disabled -Dgnutls=disabled \
  -Dlibarchive=disabled -Dlibdrm=disabled -Dlibmnl=disabled -Dprotobuf=disabled \
  -Dreadline=disabled -Dumockdev_tests=disabled -Dvalgrind=disabled -Dblkid=disabled \
  -Dhsi=disabled -Dbash_completion=false -Dfish_completion=false -Dfirmware-packager=false \
  -Dmetainfo=false -Defi_binary=false -Dplugin_uefi_capsule_splash=false >"$work/setup.log"
ninja -C "$work/build" -j "${ZORVIK_JOBS:-2}" plugins/zorvik/libfu_plugin_zorvik.so \
  plugins/zorvik/zorvik-self-test >"$work/build.log"
meson test -C "$work/build" --no-rebuild zorvik-self-test
echo "fwupd-in-tree: plugins/zorvik built and its self-test passed in $(($(date +%s) - start)) s"
