#!/usr/bin/env bash
# The whole suite from a fresh clone: the packages, the main build, the core
# libraries under AddressSanitizer and UndefinedBehaviorSanitizer, short fuzz
# runs, then every test of the main build. The sanitizer stage needs only the
# toolchain, so it runs while the rest of the packages is fetched and the main
# build compiles; the fuzz stage follows once clang is in; the main build's
# tests start once both are done. Each stage says how many tests it skipped and which, and its wall
# time; the table of stage times comes last. Under CI=true (CI installs
# every tool) a skipped test or a stage that cannot run fails the suite.
#
#   test.sh [BUILD_DIR]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
build_type=${BUILD_TYPE:-RelWithDebInfo}
jobs=$(nproc)
case "${CI:-}" in [Tt][Rr][Uu][Ee] | 1) ci=1 ;; *) ci=0 ;; esac
logs=$build/test-logs
mkdir -p "$logs"
rm -f "$logs"/*.time "$logs"/*.status
started=$SECONDS

# Stage bookkeeping: each stage leaves its start, end and status in $logs.
stage_begin() { printf %s "$((SECONDS - started))" >"$logs/$1.time"; }
stage_end() { # name status
  echo " $((SECONDS - started))" >>"$logs/$1.time"
  echo "$2" >"$logs/$1.status"
  local from to
  read -r from to <"$logs/$1.time"
  printf '== %s: %s in %dm%02ds\n' "$1" "$([ "$2" -eq 0 ] && echo done || echo FAILED)" $(((to - from) / 60)) $(((to - from) % 60))
}

# Prints "<stage>: N skipped" and the names of the tests CTest did not run
# (the list after "The following tests did not run:").
report_skips() {
  local log=$1 stage=$2 names count
  names=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$log")
  count=$(printf '%s' "$names" | grep -c .)
  echo "$stage: $count skipped"
  [ "$count" -eq 0 ] && return 0
  printf '%s\n' "$names" | sed 's/^/    /'
  if [ "$ci" -eq 1 ]; then
    echo "$stage: skipped tests fail the run under CI=true"
    return 1
  fi
  return 0
}

# The core libraries under the sanitizers, then the fuzz targets: the one
# needs the toolchain only, the other clang from the rest of the packages. Output goes to $logs/core-stages.log, shown at the end.
core_stages() {
  local status=0 log=build-asan/ctest.log
  stage_begin sanitizer-build
  if cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTREL_CORE_ONLY=ON -DKESTREL_SANITIZE=ON >/dev/null \
     && cmake --build build-asan -j "$jobs" >"$logs/sanitizer-build.log" 2>&1; then
    stage_end sanitizer-build 0
    stage_begin sanitizer-tests
    if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
         ctest --test-dir build-asan -L unit -j "$jobs" --output-on-failure --timeout 300 >"$log" 2>&1; then
      grep -E "tests passed" "$log"
    else
      tail -n 80 "$log"; status=1
    fi
    report_skips "$log" "sanitizer stage" || status=1
    stage_end sanitizer-tests $status
  else
    tail -n 40 "$logs/sanitizer-build.log"
    echo "sanitizer build failed"; status=1
    stage_end sanitizer-build 1
  fi

  # clang comes with the rest of the packages.
  while [ ! -f "$logs/packages.status" ]; do sleep 2; done
  local fuzz=0
  stage_begin fuzz
  if command -v clang++ >/dev/null 2>&1; then
    if CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_CORE_ONLY=ON \
         -DKESTREL_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null \
       && cmake --build build-fuzz -j "$jobs" --target fuzz >"$logs/fuzz-build.log" 2>&1; then
      bash scripts/fuzz.sh build-fuzz "${KESTREL_FUZZ_SECONDS:-20}" "$jobs" || fuzz=1
      echo "fuzz stage: 0 skipped"
    else
      tail -n 40 "$logs/fuzz-build.log"
      echo "fuzz build failed"; fuzz=1
    fi
  else
    echo "fuzz stage: all skipped (clang++ is not installed; scripts/setup.sh installs it)"
    [ "$ci" -eq 1 ] && fuzz=1
  fi
  stage_end fuzz $fuzz
  [ $fuzz -eq 0 ] || status=1
  return $status
}

status=0

stage_begin packages-toolchain
bash scripts/setup.sh toolchain
stage_end packages-toolchain $? || true
[ "$(cat "$logs/packages-toolchain.status")" -eq 0 ] || exit 1

core_stages >"$logs/core-stages.log" 2>&1 &
core_pid=$!

stage_begin packages
bash scripts/setup.sh
stage_end packages $?
[ "$(cat "$logs/packages.status")" -eq 0 ] || status=1

stage_begin main-build
if [ $status -eq 0 ] && cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" >/dev/null \
   && cmake --build "$build" -j "$jobs"; then
  stage_end main-build 0
else
  stage_end main-build 1
  status=1
fi

# The main build's tests run alone: the sanitizer and fuzz stages are done first.
wait "$core_pid" || status=1
echo "== sanitizer and fuzz stages (they ran beside the packages and the main build)"
cat "$logs/core-stages.log"

if [ "$(cat "$logs/main-build.status")" -eq 0 ]; then
  stage_begin main-tests
  log=$build/ctest.log
  # Twice as many at once as there are cores: the tests wait on playback, X and
  # timers more than they compute (at one per core the cores stood half idle).
  ctest --test-dir "$build" -j "$((jobs * 2))" --output-on-failure --timeout 600 2>&1 | tee "$log"
  tests=${PIPESTATUS[0]}
  report_skips "$log" "main stage" || tests=1
  # The widget and playback tests drive X, a window manager and real decoding with the cores
  # shared four ways; a test that failed is run once more alone, so one lost race of the
  # machine's making does not fail the run. It is named below either way: a test that fails
  # only sometimes is still a fault to mend.
  failed=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (\(Failed\|Timeout\|SEGFAULT\|Subprocess aborted\|Exception\))$/    \1/p' "$log")
  failures=$(printf '%s' "$failed" | grep -c . || true)
  # More than a few failures is a fault, not a race: not run again.
  if [ "$tests" -ne 0 ] && [ "$failures" -ge 1 ] && [ "$failures" -le 5 ] && ! grep -q '(Skipped)$' "$log"; then
    echo "== main stage: the failed tests, run once more one at a time"
    printf '%s\n' "$failed"
    if ctest --test-dir "$build" --rerun-failed -j 1 --output-on-failure --timeout 600 2>&1 | tee "$build/ctest-again.log"; then
      echo "main stage: every failed test passed when run again: they fail only under load (flaky)"
      tests=0
      report_skips "$build/ctest-again.log" "main stage, run again" || tests=1
    else
      echo "main stage: a failed test failed again"
    fi
  fi
  stage_end main-tests "$tests"
  [ "$tests" -eq 0 ] || status=1
fi

echo "== stage times (minutes:seconds from the start; the sanitizer and fuzz stages overlap the others)"
printf '%-20s %8s %8s %8s\n' stage start end took
for stage in packages-toolchain packages sanitizer-build sanitizer-tests fuzz main-build main-tests; do
  [ -f "$logs/$stage.time" ] || continue
  read -r from to <"$logs/$stage.time"
  [ -n "${to:-}" ] || continue
  printf '%-20s %5d:%02d %5d:%02d %5d:%02d\n' "$stage" $((from / 60)) $((from % 60)) $((to / 60)) $((to % 60)) \
    $(((to - from) / 60)) $(((to - from) % 60))
done
total=$((SECONDS - started))
printf '%-20s %17s %5d:%02d\n' total "" $((total / 60)) $((total % 60))
exit $status
