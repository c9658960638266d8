#!/usr/bin/env python3
"""The program on a compositor that draws no window frames, as GNOME's does
not (no xdg-decoration): weston, headless, with its pixman renderer, its
panel's clock ticking every second so that the screen is drawn again and
weston-screenshooter can read it.

  - libdecor's plugin frames the browser (libdecor and its plugin are
    loaded): the browser's pixels are the X11 frame's, pixel for pixel, and
    a title bar is drawn above them, with the title in it.

usage: frames_test.py SKARVEL COLLECTION
(run on an X display: tests/with-display.sh)
"""
import os
import re
import subprocess
import sys
import tempfile
import shutil

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import HEIGHT, NOBODY, WIDTH, Fail, Picture, Program, end, wait_for, x11_frame  # noqa: E402


class Weston:
    def __init__(self, work):
        self.runtime = os.path.join(work, "weston")
        os.mkdir(self.runtime, 0o700)
        config = os.path.join(self.runtime, "weston.ini")
        with open(config, "w") as f:
            f.write("[core]\nidle-time=0\n[shell]\nclock-format=seconds\n")
        prefix = []
        if os.getuid() == 0:
            # As sway, weston runs as nobody in a runtime folder of its own.
            os.chmod(work, 0o711)
            for path in (self.runtime, config):
                os.chown(path, NOBODY, NOBODY)
            prefix = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"]
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(XDG_RUNTIME_DIR=self.runtime, HOME=self.runtime)
        self.log_path = os.path.join(work, "weston.log")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(prefix + ["weston", "--config=" + config, "--backend=headless-backend.so",
                                                  "--use-pixman", "--socket=wayland-skarvel", "--width=1024",
                                                  "--height=768", "--debug"],
                                        env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.socket = os.path.join(self.runtime, "wayland-skarvel")
        if not wait_for(10, lambda: os.path.exists(self.socket)):
            self.stop()
            raise Fail("weston did not start: " + open(self.log_path).read()[-2000:])
        self.shots = os.path.join(work, "shots")
        os.mkdir(self.shots)

    def client_env(self):
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env.update(WAYLAND_DISPLAY=self.socket, XDG_RUNTIME_DIR=self.runtime)
        return env

    def shot(self):
        for name in os.listdir(self.shots):
            os.remove(os.path.join(self.shots, name))
        subprocess.run(["weston-screenshooter"], cwd=self.shots, env=self.client_env(), timeout=10, check=True,
                       capture_output=True)
        png = os.path.join(self.shots, os.listdir(self.shots)[0])
        return Picture(subprocess.run(["convert", png, "-depth", "8", "ppm:-"], capture_output=True,
                                      check=True).stdout)

    def stop(self):
        end(self.process)
        self.log.close()


def find(screen, frame):
    """Where `frame` is in `screen`, pixel for pixel, or None."""
    first = frame.rgb[:3 * frame.width]
    for y in range(screen.height - frame.height + 1):
        row = screen.rgb[3 * y * screen.width:3 * (y + 1) * screen.width]
        at = row.find(first)
        while at >= 0:
            if at % 3 == 0:
                x = at // 3
                if x + frame.width <= screen.width and screen.crop(x, y, frame.width, frame.height).rgb == frame.rgb:
                    return x, y
            at = row.find(first, at + 1)
    return None


def main():
    program, collection = sys.argv[1:3]
    if not os.environ.get("DISPLAY"):
        raise Fail("run on an X display (tests/with-display.sh)")
    work = tempfile.mkdtemp()
    weston = None
    p = None
    try:
        reference = x11_frame(work, "x11", program, collection)
        weston = Weston(work)
        p = Program(work, "framed", program, collection, weston.client_env())
        found = []

        def shown():
            if p.process.poll() is not None:
                raise Fail("the program ended (status %s): %s" % (p.process.returncode, p.output()))
            screen = weston.shot()
            at = find(screen, reference)
            found[:] = [screen, at]
            return at

        at = wait_for(20, shown, 0.5)
        if not at:
            raise Fail("the browser's frame is not on the screen: %s" % p.output())
        screen = found[0]
        x, y = at
        if y < 20:
            raise Fail("no room for a title bar above the browser at %s" % (at,))
        # A bar of one colour (the desktop's background is a grey grain of
        # many), with the title's letters in it.
        bar = screen.crop(x, y - 20, WIDTH, 20)
        pixels = [bar.rgb[i:i + 3] for i in range(0, len(bar.rgb), 3)]
        flat = max(pixels.count(c) for c in set(pixels)) / len(pixels)
        if flat < 0.5 or bar.colours() < 8:
            raise Fail("no title bar above the browser: %d colours, the most common on %d %% of it"
                       % (bar.colours(), flat * 100))
        with open("/proc/%d/maps" % p.process.pid) as f:
            paths = [line.split(None, 5)[5].strip() for line in f if len(line.split(None, 5)) > 5]
        loaded = {os.path.basename(path) for path in paths if "libdecor" in path and not path.endswith("(deleted)")}
        if not any(name.startswith("libdecor-0.so") for name in loaded) or not any("cairo" in n for n in loaded):
            raise Fail("libdecor and its plugin are not loaded: %s" % sorted(loaded))
        print("the browser at %d,%d is the X11 frame, pixel for pixel, under a title bar (%d colours, one on %d %%) "
              "drawn by %s" % (x, y, bar.colours(), flat * 100, ", ".join(sorted(loaded))))
        assert (reference.width, reference.height) == (WIDTH, HEIGHT)
    finally:
        if p:
            p.stop()
        if weston:
            weston.stop()
        shutil.rmtree(work, ignore_errors=True)
    print("PASS")


if __name__ == "__main__":
    try:
        main()
    except Fail as failure:
        print("FAIL:", failure)
        sys.exit(1)
