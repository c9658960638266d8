#!/usr/bin/env python3
"""The portable program on Wayland in another system: a Debian 13 root with
fonts and Wayland's client library and xkbcommon, and nothing of OpenGL, EGL
or Mesa, nor a cursor theme, entered through chroot, showing its windows on
a headless sway of this machine whose runtime folder is bound into the root.

  - every slot of every category is clicked, and each entry's screenshot,
    which opens the picture window, is clicked too (the picture window is
    clicked, then closed with Escape): the program must live through all of
    it, show the entries and the pictures, and say nothing;
  - the compositor killed under it: it says it lost the display and ends
    with status 1, within seconds;
  - the Wayland libraries it opens taken away one by one (an empty file
    bound over each): with no X display it says which is missing, with
    status 1; with one, its window is shown there instead.

usage: root_test.py PORTABLE_SKARVEL POINTER_HELPER COLLECTION ROOT
(as root; run on an X display: tests/with-display.sh)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import TITLE, Fail, Pointer, Sway, compositor_dies, end, wait_for  # noqa: E402

SLOTS = 8
CATEGORIES = (("demo", "zaidimai.ini", 280, 115), ("shareware", "shareware.ini", 390, 115),
              ("patch", "patch.ini", 510, 115), ("software", "software.ini", 620, 115),
              ("drivers", "video.ini", 740, 115))


def entries(collection, file):
    """{slot: has a screenshot} of the entries a category file holds."""
    found, shots, section = {}, {}, None
    # Only the keys and "none" are read: any 8-bit text will do.
    with open(os.path.join(collection, "data", file), encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            if line.startswith("[file") and line.endswith("]"):
                section = int(line[5:-1])
            elif section and line.startswith("pavadinimas=") and line != "pavadinimas=none":
                found.setdefault(section, False)
            elif section and line.startswith("pic_small="):
                shots[section] = line.split("=", 1)[1] != "none"
    return {slot: shots.get(slot, False) for slot in found if 1 <= slot <= SLOTS}
LIBDIR = "usr/lib/x86_64-linux-gnu"


class InRoot:
    """The program started in the root, its windows on the sway of this machine."""

    def __init__(self, root, sway, name, work, x_display=None):
        self.log_path = os.path.join(work, name + ".log")
        self.log = open(self.log_path, "w")
        env = ["PATH=/usr/bin:/bin", "HOME=/root", "XDG_RUNTIME_DIR=/run/wayland",
               "WAYLAND_DISPLAY=" + sway.display]
        if x_display:
            env.append("DISPLAY=" + x_display)
        self.process = subprocess.Popen(["chroot", root, "/usr/bin/env", "-i", *env, "/bin/sh", "-c",
                                         "cd /collection && exec ./skarvel"], stdout=self.log,
                                        stderr=subprocess.STDOUT)

    def output(self):
        if not self.log.closed:
            self.log.flush()
        with open(self.log_path) as f:
            return f.read()

    def wait(self, seconds):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        end(self.process)
        self.log.close()


def views_of(sway, process):
    return [v for v in sway.views() if v.get("pid") == process.pid]


def click_everything(sway, helper, program, collection):
    view = wait_for(30, lambda: next((v for v in views_of(sway, program.process) if v.get("name") == TITLE), None))
    if not view:
        raise Fail("no browser window: " + program.output())
    ox, oy = Sway.origin(view)
    at = lambda x, y: (ox + x, oy + y)
    pointer = Pointer(helper, sway.client_env())
    shown = pictures = 0
    try:
        def alive(what):
            if program.process.poll() is not None:
                raise Fail("the program ended (status %s) %s: %s" % (program.process.returncode, what,
                                                                     program.output()))

        for category, file, cx, cy in CATEGORIES:
            pointer.click(*at(cx, cy))
            alive("after a click on %s" % category)
            for slot, screenshot in sorted(entries(collection, file).items()):
                y = 161 + 30 * (slot - 1) + 10
                before = sway.shot(*at(240, 150), 550, 270)
                pointer.click(*at(118, y))
                alive("after a click on %s's slot %d" % (category, slot))
                if not wait_for(5, lambda: sway.shot(*at(240, 150), 550, 270).differing(before) > 100, 0.2):
                    raise Fail("%s's slot %d: the entry did not show" % (category, slot))
                shown += 1
                if not screenshot:
                    continue
                pointer.click(*at(350, 270))
                alive("after a click on the screenshot of %s's slot %d" % (category, slot))
                pic = wait_for(5, lambda: sway.view("pic"))
                if not pic:
                    raise Fail("no picture window for %s's slot %d: %s" % (category, slot, program.output()))
                pictures += 1
                px, py = Sway.origin(pic)
                pointer.click(max(px, 0) + 20, max(py, 0) + 20)
                alive("after a click on the picture window of %s's slot %d" % (category, slot))
                sway.keys("Escape")
                if not wait_for(5, lambda: sway.view("pic") is None):
                    raise Fail("Escape left the picture window open")
                alive("after closing the picture window")
                # Back onto the browser, away from the slots.
                pointer.move(*at(600, 40))
    finally:
        pointer.close()
    return shown, pictures


def main():
    portable, helper, collection, root = sys.argv[1:5]
    if os.getuid() != 0:
        raise Fail("run as root (chroot, mount)")
    root = os.path.realpath(root)
    work = tempfile.mkdtemp()
    mounted = []
    sway = None
    programs = []

    def bind(source, target):
        subprocess.run(["mount", "--bind", source, target], check=True)
        mounted.append(target)

    try:
        sway = Sway(work)
        shutil.rmtree(os.path.join(root, "collection"), ignore_errors=True)
        shutil.copytree(collection, os.path.join(root, "collection"))
        shutil.copy(portable, os.path.join(root, "collection", "skarvel"))
        os.makedirs(os.path.join(root, "run", "wayland"), exist_ok=True)
        bind(sway.runtime, os.path.join(root, "run", "wayland"))
        bind("/proc", os.path.join(root, "proc"))
        for theme in ("usr/share/icons", "usr/share/cursors"):
            if os.path.isdir(os.path.join(root, theme, "Adwaita", "cursors")):
                raise Fail("the root has a cursor theme (%s)" % theme)
        graphics = [name for name in os.listdir(os.path.join(root, LIBDIR))
                    if re.match(r"lib(EGL|GL|GLX|OpenGL|gallium|wayland-egl)[._-]", name)]
        if graphics or os.path.isdir(os.path.join(root, LIBDIR, "dri")):
            raise Fail("the root has OpenGL or EGL: %s" % graphics)
        x_socket = os.path.join(root, "tmp", ".X11-unix")
        os.makedirs(x_socket, exist_ok=True)
        bind("/tmp/.X11-unix", x_socket)

        p = InRoot(root, sway, "clicks", work)
        programs.append(p)
        shown, pictures = click_everything(sway, helper, p, collection)
        if shown < 10 or pictures < shown // 2:
            raise Fail("%d entries shown, %d picture windows" % (shown, pictures))
        if re.search("error|sanitizer|fault", p.output(), re.I):
            raise Fail("the program wrote: " + p.output())
        print("every slot of every category clicked: %d entries shown, %d big pictures opened, clicked and "
              "closed; the program lives" % (shown, pictures))
        p.stop()

        # The compositor dies under the program.
        p = InRoot(root, sway, "orphan", work)
        programs.append(p)
        if not wait_for(30, lambda: views_of(sway, p.process)):
            raise Fail("no window to orphan: " + p.output())
        compositor_dies(sway, p)
        sway.stop()
        second = os.path.join(work, "second")
        os.mkdir(second)
        sway = Sway(second)
        subprocess.run(["umount", os.path.join(root, "run", "wayland")], check=True)
        mounted.remove(os.path.join(root, "run", "wayland"))
        bind(sway.runtime, os.path.join(root, "run", "wayland"))

        # The libraries it opens for Wayland, taken away: the message names
        # the one missing; an X display is used instead where there is one.
        empty = os.path.join(work, "empty")
        open(empty, "w").close()
        x_display = os.environ["DISPLAY"]
        for library in ("libwayland-client.so.0", "libxkbcommon.so.0"):
            target = os.path.realpath(os.path.join(root, LIBDIR, library))
            bind(empty, target)
            try:
                p = InRoot(root, sway, "without-" + library, work)
                programs.append(p)
                status = p.wait(20)
                out = p.output().strip()
                says = "DISPLAY is not set; WAYLAND_DISPLAY=%s needs %s, which is not installed" % (sway.display,
                                                                                                  library)
                if status != 1 or says not in out or not out.startswith("skarvel: cannot open the display"):
                    raise Fail("without %s: status %s, output %r" % (library, status, out))
                print("without %s: status 1, %s" % (library, out))

                p = InRoot(root, sway, "x11-without-" + library, work, x_display)
                programs.append(p)
                shown = wait_for(20, lambda: subprocess.run(
                    ["xdotool", "search", "--onlyvisible", "--pid", str(p.process.pid), "--name", "Skarvel"],
                    capture_output=True, text=True).stdout.split())
                if not shown or views_of(sway, p.process):
                    raise Fail("without %s, with DISPLAY=%s: not on X11 (%s): %s"
                               % (library, x_display, shown, p.output()))
                print("without %s, with DISPLAY=%s: the window is on X11" % (library, x_display))
                p.stop()
            finally:
                subprocess.run(["umount", target], check=True)
                mounted.remove(target)
    finally:
        for p in programs:
            p.stop()
        if sway:
            sway.stop()
        for m in reversed(mounted):
            subprocess.run(["umount", m])
        shutil.rmtree(os.path.join(root, "collection"), ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)
    print("PASS")


if __name__ == "__main__":
    try:
        main()
    except Fail as failure:
        print("FAIL:", failure)
        sys.exit(1)
