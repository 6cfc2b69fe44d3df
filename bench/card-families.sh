#!/usr/bin/env bash
# The drives of a card of 1,000 one-minute recordings of each camera family
# our own readers know beyond freeGPS (bench_drive_list covers that one), summed
# up as the record list does it: bench_drive_list --card lists the card, groups
# it into its drive and waits until every recording's telemetry is read and the
# drive's summary complete, beside `ls -l` of the folder. Goal: within 10 s.
# Each card holds copies of one make-telemetry recording (64x64 pictures) under
# the family's names, one minute apart: 70mai's NO...F names in Normal/Front
# (the log's card with GPSData000001.txt at its root, 60 lines a recording),
# the others under Nextbase-style names (their telemetry is found by content).
#
#   bash bench/card-families.sh [BUILD_DIR]    KESTREL_BENCH_FAMILIES="gps0 camm"
set -uo pipefail
build=${1:-build}
make="$build/tools/bin/make-telemetry"
list=$(find "$build" -name bench_drive_list -type f -perm -u+x | head -1)
[ -x "$make" ] && [ -n "$list" ] || { echo "build make-telemetry and bench_drive_list first"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count=1000
status=0

for family in ${KESTREL_BENCH_FAMILIES:-70mai 70mai-log garmin garmin-tx3g garmin-uuid gps0 camm nextbase-nmea nextbase-subtitles \
    nextbase-gdat vantrue-s1 vantrue-n4 vantrue-fmas rove-ssmd kenwood srt ddpai}; do
  card="$work/$family"
  mkdir -p "$card/Normal/Front"
  case $family in 70mai*) base="$card/NO20240501-060000-000000F.mp4" ;; *) base="$card/240501_060000_000_FH.MP4" ;; esac
  "$make" --source "$family" --out "$base" --seconds 60 --size 64x64 >/dev/null 2>&1 || { echo "$family: could not be made"; status=1; continue; }
  for i in $(seq 0 $((count - 1))); do
    at=$((6 * 3600 + 60 * i))
    hms=$(printf '%02d%02d%02d' $((at / 3600)) $((at / 60 % 60)) $((at % 60)))
    case $family in
      70mai*) name="Normal/Front/NO20240501-$hms-$(printf '%06d' "$i")F.mp4" ;;
      *) name="Normal/Front/240501_${hms}_$(printf '%03d' $((i % 1000)))_FH.MP4" ;;
    esac
    cp "$base" "$card/$name"
    # A sidecar family's file beside each copy.
    for side in SRT gpx; do
      [ -f "${base%.*}.$side" ] && cp "${base%.*}.$side" "$card/${name%.*}.$side"
    done
  done
  if [ "$family" = 70mai-log ]; then
    # The base's own lines, once for every recording, a minute later each.
    awk -F, -v n="$count" 'NR == 1 { print; next }
      $10 ~ /NO20240501-060000-000000F/ { lines[k++] = $0 }
      END { for (i = 0; i < n; ++i) { at = 6 * 3600 + 60 * i
              name = sprintf("NO20240501-%02d%02d%02d-%06dF.mp4", int(at / 3600), int(at / 60) % 60, at % 60, i)
              for (j = 0; j < k; ++j) { split(lines[j], f, ","); f[1] += 60 * i; f[10] = name
                line = f[1]; for (m = 2; m <= 13; ++m) line = line "," f[m]; print line } } }' \
      "$card/GPSData000001.txt" > "$card/GPSData.tmp" && mv "$card/GPSData.tmp" "$card/GPSData000001.txt"
  fi
  rm -f "$base" "${base%.*}.expected.csv" "${base%.*}.SRT" "${base%.*}.gpx"
  echo "== $family: $(du -sm "$card" | cut -f1) MB"
  "$list" --card "$card/Normal/Front/" || status=1
  rm -rf "$card"
done
exit $status
