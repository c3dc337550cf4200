#!/bin/sh
# Records fwupd's emulation data of an update of each family anew, with the
# daemon's own recorder (emulation-tag, a replug, an install, emulation-save)
# over the emulated devices, and writes its phases to fwupd/tests/ as
# zorvik-<family>-<phase>.json. Run after a change to what the plugin sends.
#
#   scripts/fwupd-record-emulation.sh [BUILD_DIR]
#
# BUILD_DIR is a configured tree of this project (default: build).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

ninja -C "$build" fwupd_daemon_tests
ZORVIK_FWUPD_RECORD_DIR=$out LANG=C.UTF-8 XDG_RUNTIME_DIR=$build/xdg-runtime \
    umockdev-wrapper "$build/tests/fwupd/daemon/fwupd_daemon_tests" \
    --gtest_filter='Families/FwupdRecordingTest.Record/*'
for zip in "$out"/*.zip; do
    name=$(basename "$zip" .zip)
    python3 - "$zip" "$here/fwupd/tests/zorvik-$name-" <<'PY'
import sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
for phase in archive.namelist():
    with open(sys.argv[2] + phase, "wb") as f:
        f.write(archive.read(phase))
PY
done
