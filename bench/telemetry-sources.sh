#!/usr/bin/env bash
# Reading the telemetry of a 3-minute recording of each source: kestreltrack
# (the player's own readers, as the player finds and reads them) beside
# `exiftool -ee` on the same file, each run as a whole process, the median of
# a few runs. The recordings are made by make-telemetry (small frames, so the
# media data is there to skip but cheap to make). Goal: ours at least 10 times
# faster on every format (640x360 pictures, so a frame is more than the few
# hundred bytes the SEI reader looks at); the ratio column is exiftool's time over ours.
# read_KB (with strace installed) is what kestreltrack read of the recording
# and its sidecars, so it shows that the media data is left alone.
#
#   bash bench/telemetry-sources.sh [BUILD_DIR]    KESTREL_BENCH_RUNS=N (default 5)
#   KESTREL_BENCH_SOURCES="gps0 camm" measures only those sources.
set -uo pipefail
build=${1:-build}
runs=${KESTREL_BENCH_RUNS:-5}
track="$build/bin/kestreltrack"
make="$build/tools/bin/make-telemetry"
if ! command -v exiftool >/dev/null; then
  echo "exiftool is not installed (libimage-exiftool-perl); nothing to compare with"; exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Median wall seconds of a command over $runs runs after one warm-up.
median() {
  local times=()
  "$@" >/dev/null 2>&1
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc -l)")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

# Kilobytes kestreltrack reads from the recording's folder (its own program
# files and libraries not counted).
readKb() {
  command -v strace >/dev/null || { echo "-"; return; }
  strace -f -qq -e trace=openat,close,read,pread64 -o "$work/trace" "$track" --format samples --no-exiftool "$1" >/dev/null 2>&1
  awk -v dir="$work" '
    /openat\(/ && index($0, dir) && !/ENOENT/ { fd = $NF; files[fd] = 1 }
    /close\(/ { split($0, a, "("); split(a[2], b, ")"); delete files[b[1]] }
    /(read|pread64)\(/ { split($0, a, "("); split(a[2], b, ","); if (b[1] in files) { n = $NF; if (n > 0) total += n } }
    END { printf "%.1f\n", total / 1024 }' "$work/trace"
}

printf '%-18s %10s %10s %10s %12s %8s\n' format size_MB read_KB ours_s exiftool_s ratio
all="novatek novatek-a119s novatek-be gpmf sei blackvue-embedded nmea text-track
     70mai 70mai-log garmin garmin-tx3g garmin-uuid gps0 camm
     nextbase-nmea nextbase-subtitles nextbase-gdat vantrue-s1 vantrue-n4 vantrue-fmas rove-ssmd kenwood srt ddpai"
for source in ${KESTREL_BENCH_SOURCES:-$all}; do
  name="$work/20240501_120000_${source}F.mp4"
  [ "$source" = blackvue-embedded ] && name="$work/20240501_120000_NF.mp4"
  # The 70mai log is found for that family's names only.
  [ "$source" = 70mai-log ] && name="$work/NO20240501-120000-000001F.mp4"
  "$make" --source "$source" --out "$name" --seconds 180 --size 640x360 >/dev/null 2>&1 || { echo "$source: could not be made"; continue; }
  size=$(du -m "$name" | cut -f1)
  ours=$(median "$track" --format samples --no-exiftool "$name")
  # The sidecar sources: exiftool reads no sidecar, so it reads the recording only.
  theirs=$(median exiftool -ee -n -j "$name")
  ratio=$(echo "$theirs / $ours" | bc -l)
  printf '%-18s %10s %10s %10.3f %12.3f %8.1f\n' "$source" "$size" "$(readKb "$name")" "$ours" "$theirs" "$ratio"
  rm -f "$work"/*
done
