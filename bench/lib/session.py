"""Pieces the benchmarks that run the real player share: the Xvfb screen,
the processes of the player's session, and their end."""
import base64
import json
import mmap
import os
import signal
import socket
import struct
import subprocess
import time
import urllib.request


class FrameBuffer:
    """Xvfb's screen as an XWD file kept up to date by the server (-fbdir)."""
    def __init__(self, path):
        f = open(path, "rb")
        self.data = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
        h = struct.unpack(">25I", self.data[:100])
        self.bpp, self.stride, ncolors = h[11], h[12], h[19]
        self.offset = h[0] + ncolors * 12

    def samples(self, rect, step=8):
        """The colours of a grid of points in a rectangle of the screen."""
        x0, y0, w, h = rect
        size = self.bpp // 8
        out = []
        for y in range(y0 + step // 2, y0 + h, step):
            row = self.offset + y * self.stride
            for x in range(x0 + step // 2, x0 + w, step):
                out.append(bytes(self.data[row + x * size:row + x * size + 3]))
        return out

    def shows_picture(self, rect):
        # More than a handful of different colours: not a flat area.
        return len(set(self.samples(rect))) > 8

    def painted_fraction(self, rect, step=24):
        """The share of grid points that are no longer the black root."""
        points = self.samples(rect, step)
        return sum(p != b"\0\0\0" for p in points) / len(points)


def wait_for(predicate, timeout, step=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(step)
    return False


def session_processes(sid):
    """(pid, parent pid, command line) of the live (not zombie) processes of a session."""
    out = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat", "rb") as f:
                stat = f.read()
            fields = stat[stat.rindex(b")") + 2:].split()
            # Fields 3, 4 and 6 of stat: state, parent, session.
            if int(fields[3]) != sid or fields[0] == b"Z":
                continue
            with open(f"/proc/{name}/cmdline", "rb") as f:
                out.append((int(name), int(fields[1]), f.read().replace(b"\0", b" ").decode(errors="replace")))
        except (OSError, ValueError):
            pass
    return out


def window_mapped():
    r = subprocess.run(["xdotool", "search", "--maxdepth", "1", "--onlyvisible", "--name", "^Dashtrail$"],
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return r.returncode == 0 and r.stdout.strip() != b""


def end_session(proc):
    """Ends every process of the player's session, politely first."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for p, _, _ in session_processes(proc.pid):
            try:
                os.kill(p, sig)
            except OSError:
                pass
        if wait_for(lambda: proc.poll() is not None and not session_processes(proc.pid), 5, 0.05):
            return
    proc.wait(timeout=5)


def renderer_running(sid):
    # Renderers are forked by the browser's zygote and keep its command line
    # (--type=zygote): a browser helper whose parent is a browser helper.
    procs = session_processes(sid)
    helpers = {pid for pid, _, cmd in procs if "QtWebEngineProcess" in cmd}
    return any("QtWebEngineProcess" in cmd and (ppid in helpers or "--type=renderer" in cmd)
               for _, ppid, cmd in procs)


class DevTools:
    """Just enough of the DevTools protocol to ask a page one question."""
    def __init__(self, port):
        self.port, self.sock, self.next_id = port, None, 1

    def page_target(self):
        try:
            with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list", timeout=0.5) as r:
                targets = json.load(r)
        except (OSError, ValueError):
            return None
        for t in targets:
            if t.get("type") == "page" and t.get("url", "").endswith("tmp-map.html") and t.get("webSocketDebuggerUrl"):
                return t["webSocketDebuggerUrl"]
        return None

    def connect(self, url):
        rest = url.split("://", 1)[1]
        hostport, path = rest.split("/", 1)
        host, port = hostport.rsplit(":", 1)
        s = socket.create_connection((host, int(port)), timeout=2)
        key = base64.b64encode(os.urandom(16)).decode()
        s.sendall((f"GET /{path} HTTP/1.1\r\nHost: {hostport}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        reply = b""
        while b"\r\n\r\n" not in reply:
            chunk = s.recv(4096)
            if not chunk:
                raise OSError("DevTools closed the connection")
            reply += chunk
        if b" 101 " not in reply.split(b"\r\n", 1)[0]:
            raise OSError("DevTools refused the WebSocket")
        self.sock = s

    def _recv_exact(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise OSError("DevTools closed the connection")
            data += chunk
        return data

    def evaluate(self, expression):
        msg_id = self.next_id
        self.next_id += 1
        payload = json.dumps({"id": msg_id, "method": "Runtime.evaluate",
                              "params": {"expression": expression, "returnByValue": True}}).encode()
        mask = os.urandom(4)
        n = len(payload)
        header = bytes([0x81]) + (bytes([0x80 | n]) if n < 126 else bytes([0x80 | 126]) + struct.pack(">H", n))
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))
        while True:
            b0, b1 = self._recv_exact(2)
            length = b1 & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._recv_exact(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._recv_exact(8))[0]
            body = self._recv_exact(length)
            if b0 & 0x0F != 1:
                continue
            answer = json.loads(body)
            if answer.get("id") == msg_id:
                return answer.get("result", {}).get("result", {}).get("value")

    def close(self):
        if self.sock:
            self.sock.close()
            self.sock = None


# Until the navigation commits, the page target still runs the empty first
# document (already "complete"): only the map page's own state counts.
PAGE_STATE = 'location.href.endsWith("/tmp-map.html") ? document.readyState : "not yet"'


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]
