#!/usr/bin/env bash
# Checks that every C++ file is formatted as .clang-format says, with Debian's clang-format 14
# (another version may format differently). scripts/check-format.sh --fix formats in place.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format-14 -i "${files[@]}"
else
  clang-format-14 --dry-run --Werror "${files[@]}"
fi
