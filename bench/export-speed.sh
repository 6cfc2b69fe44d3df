#!/usr/bin/env bash
# The export beside ffmpeg on the same 20 s span (20-40 s) of a 1280x720 recording with sound
# and its log, once as the camera's ASF (make-recording) and once as an H.264/AAC MP4 made from
# it by ffmpeg:
#   evidence    kestrelexport --no-report: the clip, its LOG, GPX and CSV
#               beside ffmpeg -ss 20 -to 40 -i REC -c copy
#   phone copy  kestrelexport --mp4 --no-report: the same and the phone copy
#               beside ffmpeg -ss 20 -to 40 -i REC -c:v libx264 -preset veryfast -c:a aac
# Each the whole process, ours and ffmpeg's back to back after one warm-up of each; the ratio is
# ours over ffmpeg's wall time. Goals: evidence at most 2x, phone copy at most 1.5x. The sizes
# say what the phone copy's bits cost beside ffmpeg's default quality (CRF 23).
#
#   bash bench/export-speed.sh [BUILD_DIR]    KESTREL_BENCH_RUNS=N (default 1: the median of N pairs)
set -uo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${KESTREL_BENCH_RUNS:-1}
export="$build/bin/kestrelexport"
make="$build/tools/bin/make-recording"
command -v ffmpeg >/dev/null || { echo "export-speed: ffmpeg is not installed; nothing to compare with"; exit 0; }
if [ ! -x "$export" ] || [ ! -x "$make" ]; then
  echo "export-speed: build kestrelexport and make-recording first"; exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/card"

asf="$work/card/20240501_120000F.asf"
mp4="$work/card/20240501_130000F.MP4"
"$make" --out "$asf" --seconds 45 --width 1280 --height 720 --drive-view >/dev/null 2>&1 \
  || { echo "export-speed: make-recording failed"; exit 1; }
ffmpeg -v error -y -i "$asf" -c:v libx264 -preset fast -crf 18 -g 30 -pix_fmt yuv420p -c:a aac -b:a 128k "$mp4" \
  || { echo "export-speed: ffmpeg could not make the MP4"; exit 1; }
cp "$work/card/20240501_120000F.LOG" "$work/card/20240501_130000F.LOG"

# Wall and CPU seconds of one run: "wall cpu".
timed() {
  local TIMEFORMAT='%R %U %S'
  { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }'
}

median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# One row: ours and ffmpeg's, each run $runs times in turn after a warm-up.
row() {
  local label=$1 ours=$2 theirs=$3 ext=$4
  local ourCmd=(sh -c "rm -rf '$work/ours'; exec $ours --out '$work/ours'")
  local theirCmd=(sh -c "rm -f '$work/theirs.$ext'; exec $theirs '$work/theirs.$ext'")
  "${ourCmd[@]}" >/dev/null 2>&1; "${theirCmd[@]}" >/dev/null 2>&1
  : >"$work/times"
  for _ in $(seq "$runs"); do
    local o t
    o=$(timed "${ourCmd[@]}")
    t=$(timed "${theirCmd[@]}")
    echo "$o $t" >>"$work/times"
  done
  local ow oc tw tc
  ow=$(awk '{ print $1 }' "$work/times" | median)
  oc=$(awk '{ print $2 }' "$work/times" | median)
  tw=$(awk '{ print $3 }' "$work/times" | median)
  tc=$(awk '{ print $4 }' "$work/times" | median)
  local ratios
  ratios=$(awk '{ if ($3 > 0) print $1 / $3 }' "$work/times" | median)
  printf '%-22s %8.2f %8.2f %10.2f %10.2f %7.2f\n' "$label" "$ow" "$oc" "$tw" "$tc" "$ratios"
}

echo "export-speed: 20 s of 1280x720 with sound, load $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
printf '%-22s %8s %8s %10s %10s %7s\n' "" ours_s ours_cpu ffmpeg_s ffmpeg_cpu ratio
for source in "$asf" "$mp4"; do
  kind=$([ "$source" = "$asf" ] && echo "ASF" || echo "MP4")
  ext=${source##*.}
  base="$export --quiet --front-only --no-report --from 20 --to 40"
  row "$kind evidence" "$base '$source'" "ffmpeg -v error -ss 20 -to 40 -i '$source' -c copy" "$ext"
  row "$kind phone copy" "$base --mp4 '$source'" \
    "ffmpeg -v error -ss 20 -to 40 -i '$source' -c:v libx264 -preset veryfast -c:a aac" "mp4"
  copy=$(ls "$work"/ours/*-overlay.mp4 2>/dev/null | head -1)
  if [ -n "$copy" ]; then
    printf '  %s phone copy %d kB, ffmpeg veryfast %d kB\n' "$kind" $(( $(stat -c %s "$copy") / 1024 )) \
      $(( $(stat -c %s "$work/theirs.mp4") / 1024 ))
  fi
done
echo "export-speed: load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
