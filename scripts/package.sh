#!/usr/bin/env bash
# Builds the Debian package build/hefeng_<version>_<arch>.deb (programs, menu entry, icons,
# docs). Install it with: sudo apt install ./build/hefeng_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh hefeng hefeng-cli packaged_docs
rm -f build/hefeng_*.deb
(cd build && cpack -G DEB >/dev/null)
ls build/hefeng_*.deb
