#!/usr/bin/env bash
# How much the still from several frames shows against one frame enlarged, and what it costs.
# make-plate-clip writes 1920x1080 30 fps H.264 recordings (crf 30, sensor noise) of a number
# plate over a stone wall, with its true look at 4x: the plate drifting slowly ("drift"), the
# camera shaking ("shake"), and a fast pass with motion blur ("fast"), each at plate widths of 48
# and 72 px, on seeds the still's parameters were never tuned on (KESTREL_STILL_SEEDS). For each:
# SSIM and PSNR against the truth (ffmpeg's ssim and psnr filters) of
#   frame   the moment's frame enlarged bicubically (NAME-frame.png)
#   5/9/15  the still from that many frames (NAME-still.png)
# and the wall seconds of kestrelexport --still (nine frames, its own decode and combine times
# too) beside the plain command doing the plain enlargement: ffmpeg seeking to the moment,
# cropping and scaling bicubically. Goal: the still from nine frames beats the frame on every
# case; a still of a 200x100 box from nine 1080p frames within 1 s.
#
#   bash bench/still.sh [BUILD_DIR]   KESTREL_STILL_SEEDS="11 12" (default)
set -uo pipefail
build=${1:-build}
seeds=${KESTREL_STILL_SEEDS:-11 12}
export=$build/bin/kestrelexport
maker=$build/tools/bin/make-plate-clip
command -v ffmpeg >/dev/null || { echo "still: skipped, ffmpeg is not installed"; exit 0; }
[ -x "$export" ] && [ -x "$maker" ] || { echo "still: build kestrelexport and make-plate-clip first"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The recordings on a card of their own: nothing is written beside them.
mkdir -p "$work/card"

metric() {  # image truth -> "ssim psnr"
  local ssim psnr
  ssim=$(ffmpeg -v info -i "$1" -i "$2" -lavfi ssim -f null - 2>&1 | sed -n 's/.*All:\([0-9.]*\).*/\1/p' | tail -1)
  psnr=$(ffmpeg -v info -i "$1" -i "$2" -lavfi psnr -f null - 2>&1 | sed -n 's/.*average:\([0-9.inf]*\).*/\1/p' | tail -1)
  echo "$ssim $psnr"
}
now() { date +%s.%N; }

echo "still: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), 1920x1080 30 fps, crf 30, noise 4"
printf '| %-6s | %5s | %4s | %-15s | %-15s | %-15s | %-15s | %s |\n' case plate seed "frame SSIM/PSNR" "5 frames" \
  "9 frames" "15 frames" "9 beats frame"
echo "|---|---|---|---|---|---|---|---|"
wins=0; cases=0
for motion in drift shake fast; do
  for width in 48 72; do
    for seed in $seeds; do
      clip=$work/card/REC_${motion}_${width}_${seed}.mp4
      line=$("$maker" --out "$clip" --truth "$work/truth.png" --size 1920x1080 --plate-width "$width" \
        --motion "$motion" --crf 30 --seed "$seed" --frames 90 --moment-frame 45) || { echo "still: make-plate-clip failed"; exit 1; }
      region=$(echo "$line" | sed -n 's/region \([0-9,]*\) .*/\1/p')
      at=$(echo "$line" | sed -n 's/.* seconds \([0-9.]*\)/\1/p')
      row=()
      for n in 5 9 15; do
        rm -rf "$work/out"
        "$export" "$clip" --still "$at" --region "$region" --frames "$n" --out "$work/out" --quiet >/dev/null \
          || { echo "still: kestrelexport failed on $motion $width $seed"; exit 1; }
        [ "$n" = 5 ] && frame=$(metric "$work"/out/*-frame.png "$work/truth.png")
        row+=("$(metric "$work"/out/*-still.png "$work/truth.png")")
      done
      fs=${frame% *}; s9=${row[1]% *}; fp=${frame#* }; p9=${row[1]#* }
      beats=no
      if [ "$(echo "$s9 > $fs && $p9 > $fp" | bc)" = 1 ]; then beats=yes; wins=$((wins + 1)); fi
      cases=$((cases + 1))
      fmt() { printf '%.3f / %.1f' "${1% *}" "${1#* }"; }
      printf '| %-6s | %5s | %4s | %-15s | %-15s | %-15s | %-15s | %s |\n' "$motion" "$width" "$seed" "$(fmt "$frame")" \
        "$(fmt "${row[0]}")" "$(fmt "${row[1]}")" "$(fmt "${row[2]}")" "$beats"
    done
  done
done
echo "still: nine frames beat the single frame on $wins of $cases cases"

# Timing: a 200x100 box on a 1080p drifting clip, nine frames.
clip=$work/card/TIMING.mp4
"$maker" --out "$clip" --size 1920x1080 --plate-width 72 --motion drift --crf 30 --seed 21 --frames 90 \
  --moment-frame 45 >/dev/null || exit 1
# Wall and processor seconds (user + system, every thread): on a shared machine the wall
# grows with the load, the processor seconds do not.
TIMEFORMAT='%R %U %S'
{ time "$export" "$clip" --still 1.5 --region 830,460,200,100 --frames 9 --out "$work/timing" >/dev/null \
  2>"$work/timing.err"; } 2>"$work/timing.time" || { echo "still: timing run failed"; cat "$work/timing.err"; exit 1; }
read -r still user system <"$work/timing.time"
cpu=$(echo "$user + $system" | bc)
start=$(now)
ffmpeg -v error -ss 1.5 -i "$clip" -frames:v 1 -vf "crop=200:100:830:460,scale=800:400:flags=bicubic" -y "$work/plain.png" || exit 1
plain=$(echo "$(now) - $start" | bc)
echo "still: kestrelexport --still (9 frames, 200x100 box, 1080p): $still s wall, $cpu s processor; load $(cut -d' ' -f1 /proc/loadavg); $(sed -n 's/.*(\(decoded.*\))./\1/p' "$work/timing.err")"
echo "still: ffmpeg seek + crop + bicubic (one frame): $plain s wall; ratio $(echo "scale=2; $still / $plain" | bc)"
