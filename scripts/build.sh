#!/usr/bin/env bash
# Configures and builds the project in release mode into build/.
#   scripts/build.sh              everything (programs, tests, benchmarks)
#   scripts/build.sh TARGET...    only the named targets, e.g. hefeng hefeng-cli
# Warnings stop the build (HEFENG_WERROR=OFF in the environment lets them pass while you work).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DHEFENG_WERROR="${HEFENG_WERROR:-ON}" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build -j"$(nproc)" --target "$@"
else
  cmake --build build -j"$(nproc)"
fi
