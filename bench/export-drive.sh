#!/usr/bin/env bash
# An export across two file boundaries: kestrelexport's evidence clip (stream copy of three
# recordings joined into one, with its route files) beside ffmpeg's concat demuxer copying the
# same span of the same files (`ffmpeg -f concat -ss FROM -to TO -i list -c copy`), each the
# whole process, timed by farm-bench side by side, one run each as the ratio ours/ffmpeg.
# The drive is made by make-drive: three 20 s MP4 recordings (640x360, 25 fps, freeGPS, sound).
#
#   bash bench/export-drive.sh [BUILD_DIR]    KESTREL_BENCH_RUNS=N (default 1)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${KESTREL_BENCH_RUNS:-1}
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed; nothing to compare with"; exit 0; }
command -v farm-bench >/dev/null || { echo "farm-bench is not on the PATH"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/tools/bin/make-drive" --out "$work/card" --files 3 --seconds 20 --size 640x360 --audio >/dev/null
first=$(ls "$work"/card/*F.MP4 | head -1)
: > "$work/list.txt"
for file in "$work"/card/*F.MP4; do echo "file '$file'" >> "$work/list.txt"; done
# From 14.5 s of the first recording to 6.5 s into the third.
from=14.5
to=46.5
farm-bench -n "$runs" --warmup 1 --timeout 600 \
  --vs "sh -c 'rm -f $work/theirs.mp4; exec ffmpeg -v error -f concat -safe 0 -ss $from -to $to -i $work/list.txt -c copy $work/theirs.mp4'" \
  -- sh -c "rm -rf $work/ours; exec $build/bin/kestrelexport --quiet --front-only --no-report --out $work/ours --from $from --to $to $first"
