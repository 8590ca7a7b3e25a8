#!/usr/bin/env bash
# Runs one fuzzer from its seeds in a scratch working directory, with the
# libFuzzer flags given (a time limit among them). Fails on any crash,
# sanitizer report, leak, hang or broken check, and then prints the input that
# caused it, which stays in WORK. WORK is made anew at every run.
# Usage: run_fuzzer.sh FUZZER SEEDS WORK [FLAG...]
set -euo pipefail
fuzzer=$(realpath "$1") seeds=$(realpath "$2") work=$(realpath -m "$3")
shift 3

# WORK is emptied first, so it must be new or one that this script made.
if [[ -e $work && ! -e $work/.fuzz-work ]]; then
  echo "run_fuzzer.sh: $work exists and was not made by this script; give a new folder" >&2
  exit 2
fi
rm -rf "$work"
mkdir -p "$work/found" "$work/tmp"
touch "$work/.fuzz-work"
cd "$work"
# New inputs go to found/, so the seeds in the repository stay as they are. An
# input counts as a hang after 30 s: the slowest at the harnesses' size caps
# take about 2 s here, most of it in the plain reference analysis.
if TMPDIR="$work/tmp" "$fuzzer" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$@" found "$seeds" > fuzz.log 2>&1; then
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' fuzz.log || true
  exit 0
fi

tail -n 60 fuzz.log
for input in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "$work"/slow-unit-*; do
  [[ -e $input ]] || continue
  echo "Failing input $input (base64):"
  base64 "$input"
  echo "Reproduce: $fuzzer $input"
done
exit 1
