#!/usr/bin/env python3
"""Start-up to first frame on Wayland beside X11: a skarvel_first_frame
(the program leaving after its first present) started alternately on the X
display this runs on (Xvfb) and on a headless sway (pixman renderer, as in
the Wayland test), warm-up runs first. Wall time around each run, peak RSS
from GNU time (%M); min / median / max of each, and of the Wayland / X11
ratio per round.

  python3 bench/startup_wayland.py FIRST_FRAME COLLECTION [RUNS] [WARMUP]
  (on an X display: tests/with-display.sh)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "wayland"))
from window_test import Sway  # noqa: E402


def run(folder, env):
    rss = os.path.join(folder, ".rss")
    start = time.perf_counter()
    out = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss, "./first_frame"], cwd=folder, env=env,
                         capture_output=True, text=True)
    wall = (time.perf_counter() - start) * 1000
    driver = [line for line in out.stdout.splitlines() if line.startswith("video driver: ")]
    if out.returncode != 0 or not driver:
        raise SystemExit("the run failed (status %d): %s%s" % (out.returncode, out.stdout, out.stderr))
    with open(rss) as f:
        return driver[0].split(": ")[1], wall, int(f.read().split()[-1]) / 1024


def mmm(values, digits=1):
    f = "%%.%df" % digits
    return " / ".join(f % v for v in (min(values), statistics.median(values), max(values)))


def main():
    program, collection = sys.argv[1:3]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    warmup = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    work = tempfile.mkdtemp()
    sway = None
    try:
        folder = os.path.join(work, "collection")
        shutil.copytree(collection, folder)
        shutil.copy(program, os.path.join(folder, "first_frame"))
        sway = Sway(work)
        x11 = dict(os.environ, SDL_VIDEODRIVER="x11")
        x11.pop("WAYLAND_DISPLAY", None)
        wayland = sway.client_env()
        sessions = (("x11", x11), ("wayland", wayland))
        for _ in range(warmup):
            for _, env in sessions:
                run(folder, env)
        results = {"x11": [], "wayland": []}
        for i in range(runs):
            # Who goes first changes each round.
            for name, env in (sessions if i % 2 == 0 else sessions[::-1]):
                driver, wall, rss = run(folder, env)
                if driver != name:
                    raise SystemExit("asked for %s, the program ran on %s" % (name, driver))
                results[name].append((wall, rss))
        print("Start-up to first frame, %d runs each, alternating, after %d warm-up runs each" % (runs, warmup))
        print("%-24s %-26s %s" % ("(min / median / max)", "wall ms", "peak RSS MB"))
        for name in ("x11", "wayland"):
            print("%-24s %-26s %s" % (name, mmm([w for w, _ in results[name]]), mmm([r for _, r in results[name]])))
        ratio = lambda k: [w[k] / x[k] for w, x in zip(results["wayland"], results["x11"])]
        print("%-24s %-26s %s" % ("wayland / x11, per round", mmm(ratio(0), 2), mmm(ratio(1), 2)))
    finally:
        if sway:
            sway.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
