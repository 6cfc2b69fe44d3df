#!/usr/bin/env bash
# The evidence's fixed costs beside the plain commands doing the same work, on 20 s (60-80 s) of
# a 3-minute 1280x720 H.264/AAC MP4 with its log, as ratios (the machine may be shared: read the
# ratios and the CPU seconds, not the wall times):
#   evidence     kestrelexport --no-report beside ffmpeg -ss 60 -to 80 -c copy
#   report adds  kestrelexport less kestrelexport --no-report, beside sha256sum over the files
#                the report hashes (the source and the clip's files), + 0.2 s
#   opens        how often one export opens the source (strace), with and without the report
# Wall and CPU seconds (user + system) are medians of N runs, the commands in turn after a
# warm-up of each. Goals: evidence <= 2x, report adds <= sha256sum + 0.2 s.
#
#   bash bench/export-report.sh [BUILD_DIR] [OTHER_KESTRELEXPORT]
#        KESTREL_BENCH_RUNS=N (default 5); a second kestrelexport (an older build) is measured
#        the same way on the same recording, for before and after.
set -uo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${KESTREL_BENCH_RUNS:-5}
make="$build/tools/bin/make-recording"
programs=("$build/bin/kestrelexport")
[ -n "${2:-}" ] && programs+=("$(realpath "$2")")
for tool in ffmpeg sha256sum; do
  command -v "$tool" >/dev/null || { echo "export-report: skipped, $tool is not installed"; exit 0; }
done
if [ ! -x "${programs[0]}" ] || [ ! -x "$make" ]; then
  echo "export-report: build kestrelexport and make-recording first"; exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/card"
asf="$work/card/20240501_120000F.asf"
mp4="$work/card/20240501_130000F.MP4"
"$make" --out "$asf" --seconds 180 --width 1280 --height 720 --drive-view >/dev/null 2>&1 \
  || { echo "export-report: make-recording failed"; exit 1; }
ffmpeg -v error -y -i "$asf" -c:v libx264 -preset veryfast -crf 18 -g 30 -pix_fmt yuv420p -c:a aac "$mp4" \
  2>/dev/null || { echo "export-report: ffmpeg could not make the MP4"; exit 1; }
cp "$work/card/20240501_120000F.LOG" "$work/card/20240501_130000F.LOG"
rm -f "$asf"

# "wall cpu" of one run.
timed() {
  local TIMEFORMAT='%R %U %S'
  { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }'
}
median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
column() { awk -v c="$1" '{ print $c }' "$2" | median; }

theirs() { rm -f "$work/theirs.mp4"; ffmpeg -v error -ss 60 -to 80 -i "$mp4" -c copy "$work/theirs.mp4"; }
echo "export-report: 20 s of a 3-minute 1280x720 MP4 ($(( $(stat -c %s "$mp4") / 1048576 )) MB)," \
  "load $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, median of $runs"
for program in "${programs[@]}"; do
  ours() { rm -rf "$work/ours"; "$program" --quiet --front-only --from 60 --to 80 "$@" --out "$work/ours" "$mp4"; }
  ours --no-report >/dev/null 2>&1; theirs; ours >/dev/null 2>&1
  : >"$work/times"
  for _ in $(seq "$runs"); do
    echo "$(timed ours --no-report) $(timed theirs) $(timed ours)" >>"$work/times"
  done
  ours --no-report >/dev/null 2>&1
  hashed=("$mp4" "$work"/ours/*)
  sha256sum "${hashed[@]}" >/dev/null
  : >"$work/sums"
  for _ in $(seq "$runs"); do timed sha256sum "${hashed[@]}" >>"$work/sums"; done
  # Opens of the source by the whole process tree (GStreamer's filesrc opens a file twice).
  opens=("-" "-")
  if command -v strace >/dev/null; then
    for i in 0 1; do
      args=(); [ "$i" = 0 ] && args=(--no-report)
      rm -rf "$work/ours"
      strace -f -qq -e trace=open,openat -o "$work/strace" \
        "$program" --quiet --front-only --from 60 --to 80 "${args[@]}" --out "$work/ours" "$mp4" >/dev/null 2>&1
      opens[$i]=$(grep -F "\"$mp4\"" "$work/strace" | grep -vc ENOENT)
    done
  fi
  echo "$program"
  awk -v shaW="$(column 1 "$work/sums")" -v shaC="$(column 2 "$work/sums")" \
      -v size="$(du -cm "${hashed[@]}" | tail -1 | cut -f1)" -v o0="${opens[0]}" -v o1="${opens[1]}" '
    function med(a, n,   i, j, t) {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return a[int((n + 1) / 2)]
    }
    { cw[NR] = $1; cc[NR] = $2; fw[NR] = $3; fc[NR] = $4; rw[NR] = $5; rc[NR] = $6
      ratio[NR] = $1 / $3; cratio[NR] = ($4 > 0 ? $2 / $4 : 0); addW[NR] = $5 - $1; addC[NR] = $6 - $2 }
    END {
      n = NR; r = med(ratio, n); e = med(addW, n)
      printf "  %-30s %8s %8s   %-24s %s\n", "", "wall", "cpu", "beside", "ratio"
      printf "  %-30s %7.3fs %7.3fs   ffmpeg -c copy %5.3fs %5.3fs %5.2fx wall, %5.2fx cpu (goal <= 2x)%s\n",
             "evidence, no report", med(cw, n), med(cc, n), med(fw, n), med(fc, n), r, med(cratio, n), r <= 2 ? "" : "  MISSED"
      printf "  %-30s %7.3fs %7.3fs\n", "evidence with the report", med(rw, n), med(rc, n)
      printf "  %-30s %7.3fs %7.3fs   sha256sum %5.3fs %5.3fs  goal <= %.3f s wall%s\n",
             "report adds", e, med(addC, n), shaW, shaC, shaW + 0.2, e <= shaW + 0.2 ? "" : "  MISSED"
      printf "  (sha256sum over %d MB: the source and the clip'"'"'s files)\n", size
      printf "  %-30s %s without the report, %s with it\n", "opens of the source", o0, o1
    }' "$work/times"
done
echo "export-report: load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
