#!/usr/bin/env bash
# The hand-over from one recording of a continuous drive to the next, as the
# screen shows it, beside mpv playing the same files as a playlist.
#
# ffmpeg writes a drive of FILES recordings of SECONDS s each (640x360, 25 fps,
# H.264 + AAC tone, MP4), a front and a rear camera each, every frame showing
# its number as a code along its top, the numbers running on across the files.
# Then, one after the other on the same private X server (Xvfb):
#   kestrelview  the real player over the drive's folder, continuous play on,
#                the cameras side by side; OPEN on the first row (as a user does)
#   mpv          mpv --vo=x11 --ao=null FRONT1 FRONT2 ... (its defaults otherwise)
# A sampler reads the screen (Xvfb's frame buffer) 60 times a second and
# decodes the number each picture shows. For each boundary it counts the
# samples that show the last frame of the file before it ("held"): a plain
# frame of 25 fps is seen 2.4 times on average; goal: at most 4, every camera,
# no black sample and no number going back. "still" is the longest run of
# samples showing one frame among the two before and three after the
# boundary, whichever frame a player holds (mpv may skip a file's last frame
# and hold another). Beside it the player's own clock:
# the engines report the running times of the first and last buffers they
# gave their video and sound sinks (kestrel.playback.frames), from which the
# gap of the picture and of the sound at each boundary follows (goal: sound
# gap <= 50 ms).
#
#   bash bench/handover.sh [BUILD_DIR]   KESTREL_HANDOVER_FILES=N (default 5)
#                                        KESTREL_HANDOVER_SECONDS=S (default 4)
set -uo pipefail
build=${1:-build}
files=${KESTREL_HANDOVER_FILES:-5}
seconds=${KESTREL_HANDOVER_SECONDS:-4}
name=handover
for tool in ffmpeg Xvfb xdotool python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$name: skipped, $tool is not installed"; exit 0
  fi
done
program="$build/bin/kestrelview"
[ -x "$program" ] || { echo "$name: skipped, build kestrelview first"; exit 0; }
. "$(dirname "$0")/lib/session.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-$name.XXXXXX") || exit 1
xvfb_pid=""
trap session_cleanup EXIT
trap 'exit 130' INT TERM
app_dir="$work/program"
mkdir -p "$app_dir" "$work/fb" "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
bin_dir=$(dirname -- "$program")
for file in kestrelview rootsweep map.txt Google-earth.html help.html; do
  [ -f "$bin_dir/$file" ] && cp -p "$bin_dir/$file" "$app_dir/"
done
session_start_xvfb
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" \
       XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local/share"

PYTHONPATH="$(dirname "$0")/lib" python3 - "$app_dir" "$work" "$files" "$seconds" <<'PY'
import os, re, shutil, statistics, subprocess, sys, threading, time

from session import FrameBuffer, end_session, wait_for, window_mapped

app_dir, work, FILES, SECONDS = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
FPS = 25
W, H = 640, 360
FRAMES = int(SECONDS * FPS)
SAMPLE_HZ = 60
VIDEO = (50, 63, 605, 382)          # the player's video area
PREVIEW = (681, 349, 289, 215)      # the record list's preview
OPEN_BUTTON = ("833", "70")
PARKED = ("1270", "790")
MPV_WINDOW = (0, 0, W, H)
SLOTS = 10
card = os.path.join(work, "card")
if FILES * FRAMES > 512:
    sys.exit(f"handover: {FILES} files of {FRAMES} frames: the frames' code counts to 511 only")


def make_drive():
    os.makedirs(card, exist_ok=True)
    band = H // 8
    made = []
    for k in range(FILES):
        stamp = f"20261201_{10:02d}{15 + int(k * SECONDS) // 60:02d}{int(k * SECONDS) % 60:02d}"
        for mark, colour in (("F", "0x1f4e79"), ("R", "0x5a3a1a")):
            first = k * FRAMES
            text = (f"drawtext=text='{mark} %{{eif\\:n+{first}\\:d}}':fontcolor=white:fontsize={H // 4}:"
                    f"x=(w-tw)/2:y={band}+(h-{band}-th)/2")
            code = (f"geq=lum='if(lt(Y,{band}),if(lt(X*16/W,{SLOTS})*bitand((N+{first})*2+1,pow(2,floor(X*16/W))),"
                    f"235,16),lum(X,Y))':cb='if(lt(Y,{band}/2),128,cb(X,Y))':cr='if(lt(Y,{band}/2),128,cr(X,Y))'")
            path = os.path.join(card, f"{stamp}_N{mark}.mp4")
            subprocess.run(["ffmpeg", "-v", "error", "-y",
                            "-f", "lavfi", "-i", f"color=c={colour}:size={W}x{H}:rate={FPS}:duration={SECONDS}",
                            "-f", "lavfi", "-i", f"sine=frequency=440:sample_rate=48000:duration={SECONDS}",
                            "-vf", f"{text},{code}", "-c:v", "libx264", "-preset", "veryfast", "-qp", "16",
                            "-g", str(FPS), "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "96k", "-shortest",
                            path], check=True)
            if mark == "F":
                made.append(path)
    return made


def level(fb, x, y):
    at = fb.offset + y * fb.stride + x * (fb.bpp // 8)
    b = fb.data[at:at + 3]
    return (b[0] + b[1] + b[2]) // 3


def fit(area_w, area_h, w, h):
    """Where a w x h picture lies in an area, its proportions kept (FitVideo)."""
    pw, ph = area_w, area_h
    if w * area_h > h * area_w:
        ph = round(area_w * h / w)
    else:
        pw = round(area_h * w / h)
    return (area_w - pw) // 2, (area_h - ph) // 2, pw, ph


def side_by_side(area, count):
    """The pictures of `count` cameras side by side in the player's video area."""
    x0, y0, aw, ah = area
    rects = []
    for column in range(count):
        left = aw * column // count
        right = aw * (column + 1) // count
        x, y, w, h = fit(right - left, ah, W, H)
        rects.append((x0 + left + x, y0 + y, w, h))
    return rects


def read_code(fb, picture):
    """The number a picture shows, -1 for none (black, a blend of two frames)."""
    x, y, w, h = picture
    yy = y + h // 16
    value = 0
    for bit in range(SLOTS):
        v = level(fb, x + (2 * bit + 1) * w // 32, yy)
        if v > 170:
            value |= 1 << bit
        elif v > 80:
            return -1
    return value >> 1 if value & 1 else -1


class Sampler(threading.Thread):
    def __init__(self, fb, rects):
        super().__init__(daemon=True)
        self.fb, self.rects, self.samples, self.stop = fb, rects, [], False

    def run(self):
        start = time.monotonic()
        due = start
        while not self.stop:
            due += 1.0 / SAMPLE_HZ
            self.samples.append(tuple(read_code(self.fb, r) for r in self.rects))
            pause = due - time.monotonic()
            if pause > 0:
                time.sleep(pause)
            else:
                due = time.monotonic()


def held(codes):
    """Per boundary the samples that show the last frame shown before it
    (the file's last, unless a player skipped it) and the longest run of
    samples of one frame around it; the plain frame's mean count; black
    samples and steps back near the boundaries."""
    counts = {}
    for c in codes:
        counts[c] = counts.get(c, 0) + 1
    boundaries = [(k + 1) * FRAMES - 1 for k in range(FILES - 1)]
    lasts = [max([c for c in counts if b - FRAMES < c <= b] or [b]) for b in boundaries]
    stills = []
    for b in boundaries:
        longest = run = 0
        previous = None
        for c in codes:
            run = run + 1 if c == previous else 1
            previous = c
            if b - 2 <= c <= b + 3:
                longest = max(longest, run)
        stills.append(longest)
    plain = [counts.get(c, 0) for k in range(FILES) for c in range(k * FRAMES + 8, (k + 1) * FRAMES - 8)]
    shown = [c for c in codes if c >= 0]
    plain_mean = statistics.mean(plain) if plain else 0.0
    # Black (or unreadable) samples between the frame 5 before and 5 after a boundary.
    black = 0
    back = 0
    for b in boundaries:
        idx = [i for i, c in enumerate(codes) if b - 5 <= c <= b + 6]
        if idx:
            black += sum(1 for c in codes[idx[0]:idx[-1] + 1] if c < 0)
    top = -1
    for c in shown:
        if c < top:
            back += 1
        top = max(top, c)
    if os.environ.get("KESTREL_HANDOVER_DUMP"):
        for b in boundaries:
            print("   ", b, [c for c in codes if b - 4 <= c <= b + 4 or c < 0][:40])
    missing = sum(1 for c in range(min(shown), max(shown) + 1) if c not in counts) if shown else FILES * FRAMES
    return [counts.get(c, 0) for c in lasts], stills, plain_mean, black, back, missing


def run_player():
    with open(os.path.join(app_dir, "ZELPlayer.ini"), "w") as f:
        f.write(f"[VEXORAPLAYER]\nDefaultLang=0\nLastLoadPath={card}/\nContinuousPlay=1\nChannelLayout=1\n")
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
        subprocess.run(["xdotool", "mousemove", "--sync", *OPEN_BUTTON, "click", "1"])
        subprocess.run(["xdotool", "mousemove", "--sync", *PARKED])
        rects = side_by_side(VIDEO, 2)
        if not wait_for(lambda: all(read_code(fb, r) >= 0 for r in rects), 30, 0.02):
            raise RuntimeError("the two cameras did not show side by side after OPEN")
        if os.environ.get("KESTREL_HANDOVER_SHOT"):
            subprocess.run(["import", "-window", "root", os.environ["KESTREL_HANDOVER_SHOT"]])
            print(f"  pictures found at {rects}")
        sampler = Sampler(fb, rects)
        sampler.start()
        # To the end of the drive and a little after.
        wait_for(lambda: sampler.samples and sampler.samples[-1][0] >= FILES * FRAMES - 2, FILES * SECONDS + 20, 0.1)
        time.sleep(0.5)
        sampler.stop = True
        sampler.join()
        if os.environ.get("KESTREL_HANDOVER_LOG"):
            shutil.copy(logpath, os.environ["KESTREL_HANDOVER_LOG"])
        return sampler.samples, rects, logpath
    finally:
        end_session(proc)
        log.close()


def run_mpv(fronts):
    fb = FrameBuffer(os.path.join(work, "fb", "Xvfb_screen0"))
    log = open(os.path.join(work, "mpv.log"), "wb")
    proc = subprocess.Popen(["mpv", "--no-config", "--really-quiet", "--vo=x11", "--ao=null", "--no-border",
                             f"--geometry={W}x{H}+0+0", *fronts],
                            stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
    try:
        if not wait_for(lambda: read_code(fb, MPV_WINDOW) >= 0, 30, 0.02):
            raise RuntimeError("mpv showed no coded picture")
        sampler = Sampler(fb, [MPV_WINDOW])
        sampler.start()
        wait_for(lambda: proc.poll() is not None, FILES * SECONDS + 20, 0.05)
        sampler.stop = True
        sampler.join()
        return sampler.samples
    finally:
        end_session(proc)
        log.close()


def clock_gaps(logpath):
    """Per boundary the picture's and the sound's gap on the common clock (ms),
    from the front engines' reports."""
    spans = []
    pattern = re.compile(r"clock span of (\S+): video (-?\d+) (-?\d+) audio (-?\d+) (-?\d+)")
    with open(logpath, errors="replace") as f:
        for m in pattern.finditer(f.read()):
            name, v0, v1, a0, a1 = m.group(1), *map(int, m.groups()[1:])
            # The list's preview shows one frame: not a played file.
            if name.endswith("_NF.mp4") and v0 >= 0 and v1 - v0 > 1e9:
                spans.append((v0, v1, a0, a1, name))
    spans.sort()
    video, sound = [], []
    for a, b in zip(spans, spans[1:]):
        video.append((b[0] - a[1]) / 1e6)
        sound.append((b[2] - a[3]) / 1e6 if a[3] >= 0 and b[2] >= 0 else None)
    return video, sound


def row(label, counts, stills, plain, black, back, missing):
    cells = " ".join(f"{c:>4}" for c in counts)
    return (f"  {label:<22}{plain:>6.1f}  {cells}  {max(counts) if counts else 0:>4}  "
            f"{' '.join(f'{c:>2}' for c in stills):<{3 * len(stills)}}  {black:>5} {back:>5} {missing:>7}")


fronts = make_drive()
print(f"{'handover'}: samples of the screen at {SAMPLE_HZ} Hz showing the frame before each boundary, "
      f"{FILES} files x {SECONDS:g} s, {FPS} fps, {W}x{H}, Xvfb, load {os.getloadavg()[0]:.1f}")
heads = " ".join(f"  b{k + 1}" for k in range(FILES - 1))
print(f"  {'':<22}{'plain':>6}  {heads}   max  {'still':<{3 * (FILES - 1)}}  {'black':>5} {'back':>5} {'missing':>7}")
status = 0
worst = {}
try:
    samples, rects, logpath = run_player()
    for i, label in enumerate(("kestrelview front", "kestrelview rear")):
        figures = held([s[i] for s in samples])
        worst[label] = (max(figures[0]) if figures[0] else 0, max(figures[1]) if figures[1] else 0)
        print(row(label, *figures))
        if worst[label][0] > 4 or figures[3] or figures[4]:
            status = 1
    video, sound = clock_gaps(logpath)
except RuntimeError as e:
    print(f"  kestrelview: {e}")
    status, video, sound = 1, [], []
if shutil.which("mpv"):
    try:
        mpv = held([s[0] for s in run_mpv(fronts)])
        worst["mpv"] = (max(mpv[0]) if mpv[0] else 0, max(mpv[1]) if mpv[1] else 0)
        print(row("mpv (front files)", *mpv))
    except RuntimeError as e:
        print(f"  mpv: {e}")
if video:
    print("  on the player's clock, per boundary: picture gap " + ", ".join(f"{g:.1f}" for g in video)
          + " ms; sound gap " + ", ".join("-" if g is None else f"{g:.1f}" for g in sound) + " ms (goal <= 50)")
    if any(g is not None and g > 50 for g in sound):
        status = 1
if "kestrelview front" in worst:
    ours = tuple(max(worst[k][i] for k in ("kestrelview front", "kestrelview rear")) for i in (0, 1))
    line = f"  at most, kestrelview: the last frame {ours[0]} samples, one still {ours[1]}"
    if "mpv" in worst:
        line += f"; mpv: {worst['mpv'][0]}, {worst['mpv'][1]}"
        if ours[1] > worst["mpv"][1]:
            status = 1
    print(line + " (goal: the last frame at most 4; no longer still than mpv)")
print("  " + ("met" if status == 0 else "MISSED"))
sys.exit(status)
PY
