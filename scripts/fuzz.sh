#!/usr/bin/env bash
# Runs every libFuzzer target of fuzz/ for a bounded time from its corpus in fuzz/corpus/ and
# fails on the first crash, sanitizer finding or failed check (the input is kept in
# build-sanitize/fuzz-artifacts/). Builds the targets with scripts/sanitize.sh --build-only.
#   FUZZ_SECONDS   seconds per target (default 60; 30 for the readers of outside files, which
#                  start from small real files and reach their refusals within seconds)
#   FUZZ_JOBS      targets run at once (default: the number of processors)
#   scripts/fuzz.sh [TARGET...]   only the named targets, e.g. append_fuzz
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-}"
jobs="${FUZZ_JOBS:-$(nproc)}"
scripts/sanitize.sh --build-only

# Targets with an open finding (fuzz/findings/<target>/) are left out of the default run until
# it is mended; name them to run them.
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do
    name="$(basename "$dir")"
    if [ -d "fuzz/findings/$name" ]; then echo "$name: left out, open finding in fuzz/findings/$name" >&2; continue; fi
    targets+=("$name")
  done
fi

out=build-sanitize/fuzz-artifacts
rm -rf "$out" && mkdir -p "$out"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# New inputs found during the run go to a scratch corpus; the kept one stays as committed.
run_one() {
  local target="$1" work="$out/$1-corpus" time="$seconds"
  if [ -z "$time" ]; then
    case "$target" in
      day_source_fuzz|text_source_fuzz|store_text_fuzz|restore_archive_fuzz) time=30 ;;
      *) time=60 ;;
    esac
  fi
  mkdir -p "$work"
  local seeds=("fuzz/corpus/$target")
  [ -d "fuzz/regressions/$target" ] && seeds+=("fuzz/regressions/$target")
  if build-sanitize/"$target" -max_total_time="$time" -timeout=30 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$out/$target-" "$work" "${seeds[@]}" >"$out/$target.log" 2>&1; then
    echo "$target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$target.log" | grep -o '[0-9]*$') runs, no finding"
  else
    echo "$target: FAILED, see $out/$target.log" >&2
    tail -n 40 "$out/$target.log" >&2
    return 1
  fi
}
export -f run_one
export out seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
