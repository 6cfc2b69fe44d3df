#!/usr/bin/env bash
# The whole suite: the sanitizer build of the core libraries, short fuzz runs,
# then every test of the main build. Each stage says how many tests it
# skipped and which; CTest's summary of the main build comes last but for
# that count. Under CI=true (CI installs every tool) a skipped test or a
# stage that cannot run fails the suite.
set -uo pipefail
build=${1:-build}
status=0
jobs=$(nproc)
case "${CI:-}" in [Tt][Rr][Uu][Ee] | 1) ci=1 ;; *) ci=0 ;; esac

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

echo "== core libraries under AddressSanitizer and UndefinedBehaviorSanitizer"
if cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTREL_CORE_ONLY=ON -DKESTREL_SANITIZE=ON >/dev/null \
   && cmake --build build-asan -j "$jobs" >/dev/null; then
  log=build-asan/ctest.log
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       ctest --test-dir build-asan -L unit -j "$jobs" --output-on-failure --timeout 300 >"$log" 2>&1; then
    grep -E "tests passed" "$log"
  else
    tail -n 80 "$log"; status=1
  fi
  report_skips "$log" "sanitizer stage" || status=1
else
  echo "sanitizer build failed"; status=1
fi

echo "== fuzz targets (short runs)"
if command -v clang++ >/dev/null 2>&1; then
  if CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_CORE_ONLY=ON -DKESTREL_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null \
     && cmake --build build-fuzz -j "$jobs" >/dev/null; then
    bash scripts/fuzz.sh build-fuzz "${KESTREL_FUZZ_SECONDS:-20}" || status=1
    echo "fuzz stage: 0 skipped"
  else
    echo "fuzz build failed"; status=1
  fi
else
  echo "fuzz stage: all skipped (clang++ is not installed; scripts/setup.sh installs it)"
  [ "$ci" -eq 1 ] && status=1
fi

echo "== main build"
log=$build/ctest.log
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600 2>&1 | tee "$log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
report_skips "$log" "main stage" || status=1
exit $status
