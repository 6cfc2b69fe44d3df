#!/usr/bin/env bash
# Runs a GoogleTest executable whole, as the sanitizer build's tests do (one
# process per executable: under the sanitizers each process start costs
# half a second, which per case adds minutes). Exit 77, which CTest reads as
# skipped, when every case passed but some were skipped; else the
# executable's own status.
#
#   gtest-run.sh EXECUTABLE [ARGS...]
set -uo pipefail
out=$(mktemp) || exit 2
trap 'rm -f "$out"' EXIT
"$@" 2>&1 | tee "$out"
status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ] && grep -q '^\[  SKIPPED \] [0-9]* tests\?, listed below' "$out"; then
  exit 77
fi
exit "$status"
