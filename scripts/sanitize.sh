#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer (clang) into
# build-sanitize/ and runs them all; any finding fails the run.
#   scripts/sanitize.sh              build and run every test
#   scripts/sanitize.sh --build-only build the tests and the fuzz targets, run nothing
# The same build directory holds the fuzz targets (scripts/fuzz.sh), so one compile serves both.
# Warnings stop only the gcc build (scripts/build.sh); here they are shown.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-sanitize \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
  -DHEFENG_SANITIZE=ON -DHEFENG_FUZZ=ON -DHEFENG_BENCH=OFF -DHEFENG_WERROR=OFF >/dev/null
cmake --build build-sanitize -j"$(nproc)"
[ "${1:-}" = --build-only ] && exit 0

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build-sanitize
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
