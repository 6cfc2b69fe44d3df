#!/usr/bin/env bash
# What a long day of recordings costs the real player: build/bin/kestrelview
# plays a folder of 100 short recordings (each with its log) in a private X
# server (Xvfb) with continuous play on, started from the command line on the
# first one, so every change of recording goes through the prepared next
# engine as in a reviewed day of one-minute clips. While it plays, /proc tells
# which recording is open (the player's descriptor on it) and, at the 5th and
# at every 10th start, the player's open descriptors, resident memory and
# threads. Beside it mpv plays the same 100 files as one playlist (no
# picture, no sound, at four times the speed) and gives the same figures: a player
# that frees what a file took stays flat.
#
# Goal: after 100 recordings the same descriptors as after 5, and the memory
# of the first few recordings (no steady growth).
#
#   bash bench/leak.sh [BUILD_DIR]      KESTREL_LEAK_RECORDINGS=N (default 100)
#                                       KESTREL_LEAK_SECONDS=S    (default 2, each)
set -uo pipefail
build=${1:-build}
count=${KESTREL_LEAK_RECORDINGS:-100}
clip=${KESTREL_LEAK_SECONDS:-2}
name=leak
. "$(dirname "$0")/lib/session.sh"
make_recording="$build/tools/bin/make-recording"
if [ ! -x "$make_recording" ]; then echo "$name: skipped, build make-recording first"; exit 0; fi
session_prepare 2
mkdir -p "$work/runtime" "$work/wine" "$work/home" "$work/day"
chmod 700 "$work/runtime"

# Small pictures: what leaks is per recording, not per pixel.
echo "$name: making $count recordings of $clip s"
for i in $(seq 1 "$count"); do
  "$make_recording" --out "$(printf '%s/day/REC%04d.asf' "$work" "$i")" --seconds "$clip" \
    --width 320 --height 240 --fps 25 >/dev/null 2>&1 \
    || { echo "$name: make-recording failed"; exit 1; }
done
printf '[VEXORAPLAYER]\nDefaultLang=0\nLastLoadPath=%s/day/\nContinuousPlay=1\n' "$work" >"$app_dir/ZELPlayer.ini"

session_start_xvfb
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
       WINEPREFIX="$work/wine" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
       XDG_DATA_HOME="$work/home/.local/share"

PYTHONPATH="$(dirname "$0")/lib" python3 - "$app_dir/kestrelview" "$work/day" "$count" "$clip" <<'PY'
import os, re, shutil, subprocess, sys, time

from session import end_session, wait_for, window_mapped

program, day, count, clip = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
NAME = re.compile(r"/REC(\d{4})\.asf$")
files = [os.path.join(day, f"REC{i:04d}.asf") for i in range(1, count + 1)]


def status(pid, key):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def descriptors(pid):
    """The number of open descriptors, and the newest recording among them (0: none)."""
    newest = 0
    try:
        names = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return None, 0
    for fd in names:
        try:
            m = NAME.search(os.readlink(f"/proc/{pid}/fd/{fd}"))
        except OSError:
            continue
        if m:
            newest = max(newest, int(m.group(1)))
    return len(names), newest


def follow(proc, label, timeout):
    """Prints a row at the 5th and every 10th recording the process opens."""
    marks = [5] + list(range(10, count + 1, 10))
    rows = {}
    deadline = time.monotonic() + timeout
    seen = 0
    while marks and time.monotonic() < deadline and proc.poll() is None:
        n, newest = descriptors(proc.pid)
        seen = max(seen, newest)
        # Read while the mark is the one open, before the next is prepared.
        if n is not None and seen >= marks[0]:
            mark = marks.pop(0)
            rows[mark] = (n, status(proc.pid, "VmRSS"), status(proc.pid, "Threads"))
            if seen > mark + 1:
                rows[mark] = rows[mark] + ("late",)
        time.sleep(0.05)
    return rows, seen


def table(label, rows):
    print(f"  {label}")
    print("    recording  descriptors  RSS MB  threads")
    for mark in sorted(rows):
        n, rss, threads = rows[mark][:3]
        note = "  (read at a later one)" if len(rows[mark]) > 3 else ""
        print(f"    {mark:9d}  {n:11d}  {(rss or 0) / 1024:6.1f}  {threads or 0:7d}{note}")
    if 5 in rows and rows:
        last = max(rows)
        n5, rss5 = rows[5][0], rows[5][1] or 0
        nl, rssl = rows[last][0], rows[last][1] or 0
        per = max(1, last - 5)
        print(f"    from 5 to {last}: descriptors {nl - n5:+d} ({(nl - n5) / per:+.2f} a recording), "
              f"RSS {(rssl - rss5) / 1024:+.1f} MB ({(rssl - rss5) / 1024 / per:+.2f} MB a recording)")


print(f"leak: {count} recordings of {clip:g} s played one after the other, figures at the 5th and every 10th")
log = open(os.path.join(day, "..", "kestrelview.log"), "wb")
proc = subprocess.Popen([program, files[0]], cwd=os.environ["HOME"], stdin=subprocess.DEVNULL, stdout=log,
                        stderr=log, start_new_session=True)
status_code = 0
try:
    if not wait_for(window_mapped, 60):
        raise RuntimeError("no window named Dashtrail appeared")
    started = time.monotonic()
    rows, seen = follow(proc, "kestrelview", count * (clip + 3) + 60)
    took = time.monotonic() - started
    if proc.poll() is not None:
        raise RuntimeError("kestrelview ended while playing")
    table(f"kestrelview (continuous play, {seen} of {count} reached in {took:.0f} s)", rows)
    if seen < count:
        status_code = 1
finally:
    end_session(proc)

mpv = shutil.which("mpv")
if mpv:
    ref = subprocess.Popen([mpv, "--no-config", "--vo=null", "--ao=null", "--speed=4", "--really-quiet", *files],
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           start_new_session=True)
    try:
        rows, seen = follow(ref, "mpv", count * (clip + 3) + 60)
        table(f"mpv (the same files as a playlist at 4x; {seen} of {count} seen)", rows)
    finally:
        end_session(ref)
else:
    print("  mpv: not installed, no reference")
sys.exit(status_code)
PY
