#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a number of seconds each, starting
# from its seed corpus in the tree (read only; new inputs go to a scratch
# folder), as many at once as there are cores. Every fuzz/fuzz_NAME.cpp of the
# tree must have its target in the build: a build with fewer targets, or none,
# fails, as does a target that finds a crash or a broken promise.
#
#   fuzz.sh [BUILD_DIR] [SECONDS] [JOBS]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=$(cd "${1:-build-fuzz}" 2>/dev/null && pwd) || { echo "fuzz: no build folder ${1:-build-fuzz}"; exit 1; }
seconds=${2:-20}
jobs=${3:-$(nproc)}
status=0
shopt -s nullglob

expected=()
for source in "$root"/*/fuzz/fuzz_*.cpp "$root"/*/*/fuzz/fuzz_*.cpp; do
  expected+=("$(basename "$source" .cpp)")
done
if [ ${#expected[@]} -eq 0 ]; then
  echo "fuzz: the tree holds no fuzz target source (*/fuzz/fuzz_*.cpp)"; exit 1
fi
targets=()
missing=()
for name in "${expected[@]}"; do
  if [ -x "$build/fuzz/$name" ]; then targets+=("$name"); else missing+=("$name"); fi
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "fuzz: ${#targets[@]} of ${#expected[@]} targets built; missing from $build/fuzz: ${missing[*]}"
  status=1
fi
[ ${#targets[@]} -eq 0 ] && { echo "fuzz: no target to run"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-fuzz.XXXXXX") || exit 1
trap 'rm -rf -- "$work"' EXIT

# One run: its verdict in $work/NAME.verdict, its output in $work/NAME.log.
run_one() {
  local name=$1 corpus=() seeds
  for seeds in "$root"/*/fuzz/corpus/"${name#fuzz_}" "$root"/*/*/fuzz/corpus/"${name#fuzz_}"; do
    [ -d "$seeds" ] && corpus+=("$seeds")
  done
  mkdir -p "$work/$name"
  if (cd "$work/$name" && "$build/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$work/$name-" "$work/$name" "${corpus[@]}") >"$work/$name.log" 2>&1; then
    local runs
    runs=$(grep -o 'Done [0-9]* runs' "$work/$name.log" | tail -n 1 | cut -d' ' -f2)
    echo "$name: no findings in ${seconds}s (${runs:-?} runs)" >"$work/$name.verdict"
  else
    echo "$name: FOUND A PROBLEM" >"$work/$name.verdict"
  fi
}

running=0
for name in "${targets[@]}"; do
  if [ $running -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  run_one "$name" &
  running=$((running + 1))
done
wait

for name in "${targets[@]}"; do
  cat "$work/$name.verdict"
  if grep -q "FOUND A PROBLEM" "$work/$name.verdict"; then
    grep -m 3 -E "broke a promise|holds [0-9]+ samples|disagrees|ERROR: |runtime error" "$work/$name.log" | sed 's/^/  /'
    tail -n 30 "$work/$name.log"
    mkdir -p "$build/fuzz/findings"
    for input in "$work/$name"-*; do cp "$input" "$build/fuzz/findings/" && echo "  input kept: $build/fuzz/findings/$(basename "$input")"; done
    status=1
  fi
done
echo "fuzz: ${#targets[@]} targets run, $jobs at a time"
exit $status
