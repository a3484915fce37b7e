#!/usr/bin/python3
"""Start-up figures of the console beside a minimal Qt window, measured in one run.

Starts the release console and the minimal window built beside it (bench/minimal_window) alternately,
N times each, under a private Xvfb display with a window manager (openbox), inside a private D-Bus
session with its own keyring (scripts/lib/with-keyring), with fresh settings and cache folders. For each
start it takes the time from exec to the first mapped top-level window, then, once the program has
settled, its private (anonymous resident) memory, resident memory and threads from /proc. It prints the
medians and the console's figures as ratios to the minimal window's.

With --with-data it also starts the stand-in marketplace with bulk demo data (10,000 products for the demo
seller, 5,000 messages in one conversation, photos among its newest) and runs bench/memory_with_data
against it, which prints the resident memory and the pictures held after each step, and the largest
resident figure against the goal of 120 MB.

    bench/startup_bench.py [--runs N] [--build build/release] [--with-data]
"""

import argparse
import ctypes
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


# ---- X11 through libX11, no extra module ---------------------------------------------------------

class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", XMapEvent), ("pad", ctypes.c_long * 24)]


MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class Display:
    def __init__(self, name):
        self.x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XPending.argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        self.x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(name.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + name)
        self.x.XSelectInput(self.dpy, self.x.XDefaultRootWindow(self.dpy), SUBSTRUCTURE_NOTIFY_MASK)
        self.x.XFlush(self.dpy)
        self.fd = self.x.XConnectionNumber(self.dpy)

    def drain(self):
        event = XEvent()
        while self.x.XPending(self.dpy):
            self.x.XNextEvent(self.dpy, ctypes.byref(event))

    def wait_for_map(self, deadline):
        """The monotonic time of the next top-level map (a window manager's frame counts), or None."""
        event = XEvent()
        while time.monotonic() < deadline:
            while self.x.XPending(self.dpy):
                self.x.XNextEvent(self.dpy, ctypes.byref(event))
                if event.type == MAP_NOTIFY and not event.xmap.override_redirect:
                    return time.monotonic()
            select.select([self.fd], [], [], max(0.0, deadline - time.monotonic()))
        return None


# ---- /proc ---------------------------------------------------------------------------------------

def status_of(pid):
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            values[key] = value.strip()
    kib = lambda key: int(values.get(key, "0 kB").split()[0])
    names = []
    for task in sorted(os.listdir(f"/proc/{pid}/task")):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                names.append(f.read().strip())
        except OSError:
            pass
    return {"anon": kib("RssAnon") / 1024.0, "rss": kib("VmRSS") / 1024.0,
            "threads": int(values.get("Threads", "0")), "names": names}


def start_once(display, argv, env, settle):
    display.drain()
    began = time.monotonic()
    process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = display.wait_for_map(began + 30)
    if mapped is None:
        process.kill()
        process.wait()
        raise RuntimeError("no window appeared for " + argv[0])
    time.sleep(settle)
    figures = status_of(process.pid)
    figures["shown_ms"] = (mapped - began) * 1000.0
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    return figures


def fresh_env(display_name, scratch, index):
    env = dict(os.environ)
    home = os.path.join(scratch, f"home{index}")
    for sub in ("config", "cache", "data"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    env.update({"DISPLAY": display_name, "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
                "XDG_CACHE_HOME": os.path.join(home, "cache"), "QT_QPA_PLATFORM": "xcb"})
    env.pop("WAYLAND_DISPLAY", None)
    return env


def median(values):
    return statistics.median(values) if values else float("nan")


def run_startup(args, display_name, display, scratch):
    programs = {"minimal": [os.path.join(args.build, "bench", "minimal_window")],
                "console": [os.path.join(args.build, "src", "zarn")]}
    for argv in programs.values():
        if not os.access(argv[0], os.X_OK):
            sys.exit(f"missing {argv[0]}: build the release preset first")
    runs = {name: [] for name in programs}
    for i in range(args.runs):
        # Alternately, so both see the same machine, and each first in every other round: the second of a
        # pair finds the caches the first has warmed.
        order = list(programs.items()) if i % 2 == 0 else list(reversed(programs.items()))
        for name, argv in order:
            runs[name].append(start_once(display, argv, fresh_env(display_name, scratch, i), args.settle))
    print(f"Start-up to the sign-in window, median of {args.runs} alternating starts")
    print(f"{'':10}{'exec→shown ms':>15}{'private MB':>12}{'resident MB':>13}{'threads':>9}")
    med = {}
    for name, figures in runs.items():
        med[name] = {key: median([f[key] for f in figures]) for key in ("shown_ms", "anon", "rss", "threads")}
        m = med[name]
        print(f"{name:10}{m['shown_ms']:15.0f}{m['anon']:12.1f}{m['rss']:13.1f}{m['threads']:9.0f}")
    c, f = med["console"], med["minimal"]
    print(f"ratio     exec→shown {c['shown_ms'] / f['shown_ms']:.2f}×   private {c['anon'] / f['anon']:.2f}× "
          f"(+{c['anon'] - f['anon']:.1f} MB)   threads {c['threads']:.0f} against {f['threads']:.0f}")
    print("console threads:", ", ".join(runs["console"][-1]["names"]))


def run_with_data(args, display_name, scratch):
    standin = os.path.join(args.build, "tests", "support", "zarn-standin")
    driver = os.path.join(args.build, "bench", "memory_with_data")
    for path in (standin, driver):
        if not os.access(path, os.X_OK):
            sys.exit(f"missing {path}: build the release preset first")
    env = fresh_env(display_name, scratch, "data")
    log = open(os.path.join(scratch, "standin.log"), "w+")
    server = subprocess.Popen([standin, "--port", "0", "--demo", "--bulk"], env=env, stdout=log,
                              stderr=subprocess.STDOUT)
    try:
        base = None
        for _ in range(100):
            log.seek(0)
            for line in log:
                if "listening" in line and "http://" in line:
                    base = line[line.index("http://"):].split()[0]
            if base:
                break
            time.sleep(0.1)
        if not base:
            sys.exit("the stand-in did not start")
        subprocess.run([driver, "--api", base], env=env, check=True)
    finally:
        server.terminate()
        server.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--settle", type=float, default=2.0, help="seconds between shown and measured")
    parser.add_argument("--with-data", action="store_true")
    parser.add_argument("--no-startup", action="store_true", help="only the figures with data")
    args = parser.parse_args()

    if os.environ.get("ZARN_PRIVATE_KEYRING") != "1":  # a private Secret Service, as a user has one
        os.execv(os.path.join(ROOT, "scripts", "lib", "with-keyring"),
                 ["with-keyring", sys.executable, os.path.abspath(__file__)] + sys.argv[1:])
    for tool in ("Xvfb", "openbox"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing (Debian packages xvfb, openbox)")

    scratch = tempfile.mkdtemp(prefix="zarn-bench.")
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    wm = None
    try:
        number = os.read(read_end, 32).decode().strip()
        display_name = ":" + number
        wm_env = dict(os.environ, DISPLAY=display_name)
        wm = subprocess.Popen(["openbox"], env=wm_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        display = Display(display_name)
        display.drain()
        if not args.no_startup:
            run_startup(args, display_name, display, scratch)
        if args.with_data:
            run_with_data(args, display_name, scratch)
    finally:
        if wm:
            wm.terminate()
            wm.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
