#!/usr/bin/env bash
# CPU cost of the whole player playing a front and a rear camera together,
# beside two mpv processes playing the same two files. ffmpeg writes two
# 1920x1080 H.264 recordings of one capture (30 fps, key frame every second,
# named as a two-camera family names them, so the list pairs them into one
# row); then, one after another on the same private X server (Xvfb):
#   mpv x2       two `mpv --vo=x11 --ao=null` processes, one per file, at once
#   kestrelview  the real player over the folder: the list shows the row, OPEN
#                plays both cameras (the rear as the inset), to the end
# CPU is read from /proc over the same window of steady playback (from WARM s
# after the start for SECONDS - 2 WARM s) as CPU seconds per second: the two
# mpv processes summed, the player's own process (its map's browser helpers
# apart). Each engine reports the frames it showed of those in its file.
# Goal: kestrelview <= 1.3x the two mpv, every frame of the front shown.
#
#   bash bench/channels-cpu.sh [BUILD_DIR]   KESTREL_CHANNELS_SECONDS=N (default 20)
set -uo pipefail
build=${1:-build}
seconds=${KESTREL_CHANNELS_SECONDS:-20}
name=channels-cpu
for tool in ffmpeg ffprobe mpv; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$name: skipped, $tool is not installed"; exit 0
  fi
done
. "$(dirname "$0")/lib/session.sh"
session_prepare 3
mkdir -p "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
session_screen=2560x1440x24 session_start_xvfb
export KESTREL_XVFB_PID=$xvfb_pid
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" \
       XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local/share"

PYTHONPATH="$(dirname "$0")/lib" python3 - "$app_dir" "$work" "$seconds" <<'PY'
import os, re, subprocess, sys, time

from session import FrameBuffer, end_session, session_processes, wait_for, window_mapped

app_dir, work, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
FPS = 30
WARM = 3.0
WINDOW = max(2.0, seconds - 2 * WARM)
PREVIEW = (681, 349, 289, 215)
VIDEO = (50, 63, 605, 382)
OPEN_BUTTON = ("833", "70")
PARKED = ("2500", "1400")
TICK = os.sysconf("SC_CLK_TCK")
GOAL = 1.3
XVFB = int(os.environ.get("KESTREL_XVFB_PID", "0")) or None
CAMERAS = (("2026_1201_101500_0001F.MP4", "testsrc2"), ("2026_1201_101500_0001R.MP4", "testsrc"))


def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            fields = f.read().rsplit(b")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK
    except (OSError, IndexError, ValueError):
        return None


def measure(sessions, groups):
    """CPU of each group of the sessions' processes and of the X server over
    the steady window; groups map a name to a predicate on (pid, command)."""
    def sample():
        per = {g: 0.0 for g in groups}
        for sid in sessions:
            for p, _, cmd in session_processes(sid):
                for g, match in groups.items():
                    if match(p, cmd):
                        per[g] += cpu_seconds(p) or 0.0
                        break
        return per, cpu_seconds(XVFB) if XVFB else None, time.monotonic()
    a, xa, ta = sample()
    time.sleep(WINDOW)
    b, xb, tb = sample()
    span = tb - ta
    out = {g: (b[g] - a[g]) / span for g in groups}
    out["X server"] = (xb - xa) / span if xa is not None and xb is not None else None
    return out


def make_capture(folder):
    os.makedirs(folder, exist_ok=True)
    files = []
    for name, source in CAMERAS:
        path = os.path.join(folder, name)
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi",
                        "-i", f"{source}=size=1920x1080:rate={FPS}:duration={seconds}",
                        "-c:v", "libx264", "-preset", "veryfast", "-b:v", "8M", "-g", str(FPS),
                        "-pix_fmt", "yuv420p", "-metadata", "creation_time=2026-12-01T10:15:00Z", path], check=True)
        files.append(path)
    probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                            "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", files[0]],
                           stdout=subprocess.PIPE, text=True, check=True)
    return files, int(probe.stdout.strip().split()[0])


def run_mpv(files):
    log = open(os.path.join(work, "mpv.log"), "wb")
    procs = [subprocess.Popen(["mpv", "--no-config", "--really-quiet", "--vo=x11", "--ao=null", f],
                              stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
             for f in files]
    try:
        time.sleep(WARM)
        if any(p.poll() is not None for p in procs):
            raise RuntimeError("mpv ended early")
        pids = {p.pid for p in procs}
        return measure(pids, {"own": lambda p, c: p in pids})
    finally:
        for p in procs:
            end_session(p)
        log.close()


def xdotool(*args):
    subprocess.run(["xdotool", *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def run_player(folder):
    with open(os.path.join(app_dir, "ZELPlayer.ini"), "w") as f:
        f.write(f"[VEXORAPLAYER]\nDefaultLang=0\nLastLoadPath={folder}/\n")
    fb = FrameBuffer(os.path.join(work, "fb", "Xvfb_screen0"))
    logpath = os.path.join(work, "kestrelview.log")
    log = open(logpath, "wb")
    env = dict(os.environ, QT_LOGGING_RULES="kestrel.playback.frames.debug=true")
    proc = subprocess.Popen([os.path.join(app_dir, "kestrelview")], cwd=os.environ["HOME"], env=env,
                            stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
    try:
        if not wait_for(window_mapped, 60):
            raise RuntimeError("no player window appeared")
        if not wait_for(lambda: fb.shows_picture(PREVIEW), 30):
            raise RuntimeError("the record list's preview did not show")
        time.sleep(1)
        xdotool("mousemove", "--sync", *OPEN_BUTTON, "click", "1")
        xdotool("mousemove", "--sync", *PARKED)
        opened = time.monotonic()
        if not wait_for(lambda: fb.shows_picture(VIDEO), 30):
            raise RuntimeError("no picture in the video area after OPEN")
        time.sleep(max(0.0, WARM - (time.monotonic() - opened)))
        leader = proc.pid
        cpu = measure([proc.pid], {"kestrelview": lambda p, c: p == leader,
                                   "browser": lambda p, c: "QtWebEngineProcess" in c})
        # Played to their end, the engines are released and report their frames.
        pattern = re.compile(rb"frames delivered (\d+) shown (\d+)")
        found = []

        def counted():
            # The preview's engine reports too, with its one still frame.
            with open(logpath, "rb") as f:
                found[:] = [int(m.group(2)) for m in pattern.finditer(f.read()) if int(m.group(1)) > 1]
            return len(found) >= 2
        wait_for(counted, seconds + 10, 0.2)
        return cpu, found
    finally:
        end_session(proc)
        log.close()


def ratio(a, b):
    return f"{a / b:5.2f}x" if a is not None and b else "    -"


print(f"{'channels-cpu'}: CPU s per s of playback, two 1920x1080 H.264 cameras, {WINDOW:.0f} s window from "
      f"{WARM:.0f} s, {seconds:.0f} s recordings, {FPS} fps, Xvfb, mpv --vo=x11")
try:
    files, frames = make_capture(os.path.join(work, "capture"))
    mpv = run_mpv(files)
    cpu, shown = run_player(os.path.join(work, "capture"))
except (RuntimeError, subprocess.CalledProcessError) as e:
    print(f"  {e}")
    sys.exit(1)
kv = cpu["kestrelview"]
verdict = "met" if mpv["own"] and kv / mpv["own"] <= GOAL else "MISSED"
# The front's engine ends first in the log (it leads); every frame of it should be shown.
front = max(shown) if shown else None
if front is None or front < frames:
    verdict += "  DROPPED FRAMES"
xs = "/".join(f"{v:.2f}" if v is not None else "-" for v in (mpv["X server"], cpu["X server"]))
print(f"  {'mpv x2':>8}{'kestrelview':>13}{'browser':>9}{'/mpv':>8}{'frames shown (each engine)':>30}  X server mpv/kv")
print(f"  {mpv['own']:8.3f}{kv:13.3f}{cpu['browser']:9.3f}{ratio(kv, mpv['own']):>8}"
      f"{' '.join(str(s) for s in shown) + ' of ' + str(frames):>30}  {xs}  {verdict}")
print(f"  goal: kestrelview <= {GOAL}x two mpv processes; every frame of the front shown")
PY
