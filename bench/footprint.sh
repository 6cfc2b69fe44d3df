#!/usr/bin/env bash
# The player's fixed costs beside the plain tools doing the same work, in one
# run, as ratios (the machine may be shared: read the ratios, not the times):
#   start-up  launch to a mapped window over a demo card (list filled, first
#             recording previewed): kestrelview beside mpv opening the card's
#             first recording, paused (median of N, the two in turn, after a
#             first start of each that is not counted)
#   helpers   the browser processes running 2 s after the window painted
#             (none while the map has not been shown)
#   map       OPEN pressed (the information panel with the map shows) to the
#             map page loaded in the browser (DevTools, as bench/startup.sh)
#   memory    RSS and PSS summed over every process of the session (the
#             player with its browser helpers) after S s of playing the first
#             recording, beside mpv playing it
#   export    the evidence and what the report adds: bench/export-report.sh
# Goals: start-up <= 1.5x mpv, memory <= 3x mpv, map <= 1 s, evidence <= 2x,
# report <= sha256sum + 0.2 s.
#
#   bash bench/footprint.sh [BUILD_DIR]   KESTREL_BENCH_RUNS=N (default 5)
#                                         KESTREL_MEMORY_SECONDS=S (default 20)
#                                         KESTREL_FOOTPRINT_PARTS="window export"
set -uo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${KESTREL_BENCH_RUNS:-5}
seconds=${KESTREL_MEMORY_SECONDS:-20}
parts=${KESTREL_FOOTPRINT_PARTS:-window export}
name=footprint
for tool in mpv ffmpeg sha256sum; do
  command -v "$tool" >/dev/null || { echo "footprint: skipped, $tool is not installed"; exit 0; }
done
. "$(dirname "$0")/lib/session.sh"
session_prepare $((seconds + 10))
echo "footprint: load $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"

if [[ " $parts " == *" window "* ]]; then
session_start_xvfb
PYTHONPATH="$(dirname "$0")/lib" python3 - "$app_dir/kestrelview" "$work" "$runs" "$seconds" <<'PY'
import glob, os, statistics, subprocess, sys, time

from session import (PAGE_STATE, DevTools, FrameBuffer, end_session, free_port, session_processes,
                     wait_for, window_mapped)

program, work, runs, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
WINDOW = (0, 0, 1024, 724)
PREVIEW = (681, 349, 289, 215)
OPEN_BUTTON = ("833", "70")
PARKED = ("1250", "790")
first = sorted(glob.glob(os.path.join(work, "card", "*.asf")))[0]
home = os.path.join(work, "home")
os.makedirs(home, exist_ok=True)


def env_for(index):
    runtime = os.path.join(work, f"run{index}", "runtime")
    wine = os.path.join(work, f"run{index}", "wine")
    for d in (runtime, wine):
        os.makedirs(d, exist_ok=True)
    os.chmod(runtime, 0o700)
    return dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, WINEPREFIX=wine,
                XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                XDG_DATA_HOME=os.path.join(home, ".local/share"))


def mpv_mapped():
    r = subprocess.run(["xdotool", "search", "--maxdepth", "1", "--onlyvisible", "--name", "^mpvbench$"],
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return r.returncode == 0 and r.stdout.strip() != b""


def launch(cmd, env, log):
    return subprocess.Popen(cmd, cwd=home, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                            start_new_session=True)


def mpv_command(*extra):
    return ["mpv", "--no-config", "--title=mpvbench", "--force-window=immediate", *extra, first]


def time_to_window(cmd, mapped, env):
    # The screen must be clear of the previous run's window first.
    wait_for(lambda: not window_mapped() and not mpv_mapped(), 10, 0.05)
    with open(os.path.join(work, "window.log"), "ab") as log:
        start = time.monotonic()
        proc = launch(cmd, env, log)
        try:
            return time.monotonic() - start if wait_for(mapped, 30, 0.01) else None
        finally:
            end_session(proc)


def tree_memory(sid):
    """Summed RSS and PSS (kB) of a session's processes, and how many browser helpers run."""
    rss = pss = 0
    helpers = 0
    for pid, _, cmd in session_processes(sid):
        helpers += "QtWebEngineProcess" in cmd
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Rss:"):
                        rss += int(line.split()[1])
                    elif line.startswith("Pss:"):
                        pss += int(line.split()[1])
        except OSError:
            pass
    return rss, pss, helpers


def xdotool(*args):
    subprocess.run(["xdotool", *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


ours_times, mpv_times = [], []
for i in range(runs + 1):
    o = time_to_window([program], window_mapped, env_for(f"o{i}"))
    m = time_to_window(mpv_command("--pause"), mpv_mapped, env_for(f"m{i}"))
    if i > 0:
        ours_times.append(o)
        mpv_times.append(m)


def med(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


rows = []
o, m = med(ours_times), med(mpv_times)
if o and m:
    rows.append(("start-up to a mapped window", f"{o * 1000:.0f} ms", f"mpv {m * 1000:.0f} ms", o / m, 1.5))
else:
    rows.append(("start-up to a mapped window", "-", "-", None, 1.5))

# One session of ours: idle, the map's first showing, and playing.
fb = FrameBuffer(os.path.join(work, "fb", "Xvfb_screen0"))
port = free_port()
env = dict(env_for("mem"), QTWEBENGINE_REMOTE_DEBUGGING=f"127.0.0.1:{port}")
log = open(os.path.join(work, "memory.log"), "wb")
wait_for(lambda: not window_mapped() and not mpv_mapped(), 10, 0.05)
proc = launch([program], env, log)
notes = []
try:
    if not wait_for(window_mapped, 60) or not wait_for(lambda: fb.painted_fraction(WINDOW) >= 0.2, 30):
        raise RuntimeError("no window")
    painted = time.monotonic()
    wait_for(lambda: fb.shows_picture(PREVIEW), 30)
    time.sleep(max(0.0, 2.0 - (time.monotonic() - painted)))
    idle_rss, idle_pss, idle_helpers = tree_memory(proc.pid)
    xdotool("mousemove", "--sync", *OPEN_BUTTON, "click", "1")
    xdotool("mousemove", "--sync", *PARKED)
    opened = time.monotonic()
    devtools = DevTools(port)
    loaded = None
    while loaded is None and time.monotonic() - opened < 30:
        try:
            if devtools.sock is None:
                url = devtools.page_target()
                if url:
                    devtools.connect(url)
            if devtools.sock is not None and devtools.evaluate(PAGE_STATE) == "complete":
                loaded = time.monotonic() - opened
        except (OSError, ValueError):
            devtools.close()
        time.sleep(0.01)
    devtools.close()
    time.sleep(max(0.0, seconds - (time.monotonic() - opened)))
    if proc.poll() is not None:
        raise RuntimeError("kestrelview ended while playing")
    play_rss, play_pss, play_helpers = tree_memory(proc.pid)
finally:
    end_session(proc)
    log.close()

with open(os.path.join(work, "mpv.log"), "wb") as mlog:
    wait_for(lambda: not window_mapped(), 10, 0.05)
    mproc = launch(mpv_command("--loop-file=inf"), env_for("mpv"), mlog)
    try:
        time.sleep(seconds)
        mpv_rss, mpv_pss, _ = tree_memory(mproc.pid)
    finally:
        end_session(mproc)

rows.append(("browser helpers, idle / playing", f"{idle_helpers} / {play_helpers}", "", None, None))
rows.append(("map loaded after it shows", f"{loaded * 1000:.0f} ms" if loaded else "-", "goal 1000 ms",
             None, None))
rows.append(("RSS of the tree, idle", f"{idle_rss / 1024:.0f} MB", "", None, None))
rows.append((f"RSS of the tree, {seconds:.0f} s playing", f"{play_rss / 1024:.0f} MB", f"mpv {mpv_rss / 1024:.0f} MB",
             play_rss / mpv_rss if mpv_rss else None, 3.0))
rows.append((f"PSS of the tree, {seconds:.0f} s playing", f"{play_pss / 1024:.0f} MB", f"mpv {mpv_pss / 1024:.0f} MB",
             play_pss / mpv_pss if mpv_pss else None, 3.0))
for label, ours, theirs, ratio, goal in rows:
    verdict = ""
    if ratio is not None:
        verdict = f"{ratio:6.2f}x (goal <= {goal}x){'' if ratio <= goal else '  MISSED'}"
    print(f"  {label:<34}{ours:>12}  {theirs:<16}{verdict}")
PY
fi

# The evidence and the report are measured by bench/export-report.sh, with CPU
# seconds and the source's opens beside the wall times.
if [[ " $parts " == *" export "* ]]; then
  KESTREL_BENCH_RUNS=$runs bash "$(dirname "$0")/export-report.sh" "$build" | sed 's/^/  /'
fi
echo "footprint: load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
