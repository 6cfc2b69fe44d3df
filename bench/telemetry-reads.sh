#!/usr/bin/env bash
# How often one start of the real player reads each telemetry log: the player
# (build/bin/kestrelview) is started under strace in a private X server over a
# demo card of three recordings of one drive, playing the first one
# (kestrelview CARD/REC...asf: listed, selected and played), and after the
# start has settled (the list's drive summaries, the map's routes and the
# drive's track all read) the opens of every .LOG are counted, per file and in
# all. A log read once per start is one open; a cached read only stats it.
#
#   bash bench/telemetry-reads.sh [BUILD_DIR]    KESTREL_READS_SECONDS=N (default 15)
set -uo pipefail
build=${1:-build}
seconds=${KESTREL_READS_SECONDS:-15}
name=telemetry-reads
command -v strace >/dev/null 2>&1 || { echo "$name: skipped, strace is not installed"; exit 0; }
. "$(dirname "$0")/lib/session.sh"
session_prepare 25
mkdir -p "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
session_start_xvfb
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" \
       XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local/share"
# A card just written may still change unseen within its files' time stamps,
# and is read afresh until then; a card from a camera is older.
sleep 4
first=$(ls "$card"/*.asf | sort | head -n1)
strace -f -qq -e trace=openat -o "$work/trace" "$app_dir/kestrelview" "$first" >"$work/player.log" 2>&1 &
tracer=$!
sleep "$seconds"
# The player ends on SIGTERM as on a quit; strace then ends with it.
kill -TERM $(pgrep -P "$tracer") 2>/dev/null
wait "$tracer" 2>/dev/null
echo "$name: opens of each telemetry log in one start (playing $(basename "$first"), ${seconds} s)"
total=0
for log in "$card"/*.LOG; do
  n=$(grep -F "\"$log\"" "$work/trace" | grep -vc ENOENT)
  printf '  %-12s %d\n' "$(basename "$log")" "$n"
  total=$((total + n))
done
echo "  all logs     $total"
