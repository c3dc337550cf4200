#!/usr/bin/env bash
# Installs, builds and runs the updater on emulated devices. With a display
# the dialog opens; without one it runs offscreen and drives both updates.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target zorvik-updater-demo
exec ./build/app/zorvik-updater-demo "$@"
