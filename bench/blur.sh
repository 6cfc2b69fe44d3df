#!/usr/bin/env bash
# What the blurred copy to share costs, beside the plain copy and ffmpeg. ffmpeg writes a 20 s
# 1920x1080 25 fps H.264 recording (its test pattern with the scikit-image astronaut crossing it,
# key frame every second), then one run each, one after another, wall seconds:
#   ffmpeg -c copy       the span copied as it is           (yardstick of the evidence cut)
#   ffmpeg x264          the span re-encoded, libx264 veryfast (yardstick of the phone copy)
#   export               kestrelexport: evidence, no report
#   export --mp4         the same and the phone copy
#   export --blur        the same with faces and plates found, followed and blurred
# The phone copy's cost is (--mp4) - (export); the blur's finding and following is (--blur) -
# (--mp4). Goals: blur <= 2x the phone copy; phone copy <= 1.5x ffmpeg x264; evidence <= 2x
# ffmpeg -c copy. The machine's load is printed: with other work on it, the ratios count.
#
#   bash bench/blur.sh [BUILD_DIR]   KESTREL_BLUR_SECONDS=N (default 20)
set -uo pipefail
build=${1:-build}
seconds=${KESTREL_BLUR_SECONDS:-20}
export=$build/bin/kestrelexport
astronaut=/usr/lib/python3/dist-packages/skimage/data/astronaut.png
for tool in ffmpeg; do
  command -v "$tool" >/dev/null || { echo "blur: skipped, $tool is not installed"; exit 0; }
done
[ -x "$export" ] || { echo "blur: build kestrelexport first"; exit 1; }
[ -f "$astronaut" ] || { echo "blur: skipped, python3-skimage is not installed"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/card"
rec=$work/card/REC0001.mp4
ffmpeg -v error -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=$seconds" -loop 1 -i "$astronaut" \
  -filter_complex "[1]scale=240:-1[face];[0][face]overlay=x='100+t*60':y=380:shortest=1" \
  -c:v libx264 -preset veryfast -g 25 -bf 0 -pix_fmt yuv420p -y "$rec" || exit 1

now() { date +%s.%N; }
run() {  # name, command...
  local name=$1; shift
  local start end
  start=$(now)
  "$@" >"$work/$name.out" 2>&1 || { echo "blur: $name failed:"; tail -3 "$work/$name.out"; exit 1; }
  end=$(now)
  echo "$end - $start" | bc
}
copy=$(run copy ffmpeg -v error -i "$rec" -t "$seconds" -c copy -y "$work/copy.mp4")
x264=$(run x264 ffmpeg -v error -i "$rec" -t "$seconds" -c:v libx264 -preset veryfast -y "$work/x264.mp4")
plain=$(run plain "$export" "$rec" --from 0 --to "$seconds" --out "$work/plain" --no-report --quiet)
mp4=$(run mp4 "$export" "$rec" --from 0 --to "$seconds" --out "$work/mp4" --no-report --mp4 --quiet)
blur=$(run blur "$export" "$rec" --from 0 --to "$seconds" --out "$work/blur" --no-report --blur --quiet)
phone=$(echo "$mp4 - $plain" | bc)
scan=$(echo "$blur - $mp4" | bc)
ratio() { echo "scale=2; $1 / $2" | bc; }
echo "blur: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), ${seconds} s of 1920x1080 25 fps"
printf '%-34s %8s %8s %s\n' "what" "seconds" "ratio" "goal"
printf '%-34s %8.1f %8s\n' "ffmpeg -c copy" "$copy" ""
printf '%-34s %8.1f %8s\n' "ffmpeg libx264 veryfast" "$x264" ""
printf '%-34s %8.1f %8s %s\n' "evidence cut (export)" "$plain" "$(ratio "$plain" "$copy")" "<= 2 x ffmpeg -c copy"
printf '%-34s %8.1f %8s %s\n' "phone copy ((--mp4) - export)" "$phone" "$(ratio "$phone" "$x264")" "<= 1.5 x ffmpeg libx264"
printf '%-34s %8.1f %8s %s\n' "find and follow ((--blur) - (--mp4))" "$scan" "$(ratio "$scan" "$phone")" "<= 2 x phone copy"
grep -h 'blurred' "$work/blur.out" || true
