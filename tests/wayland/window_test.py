#!/usr/bin/env python3
"""The program on a Wayland display, as under X11.

A headless sway (its pixman renderer: no GPU, no input devices) is the
compositor. The test compares the browser's first frame there with the same
program's first frame on the X display it runs under (pixel for pixel), then
uses it through the compositor: a virtual pointer (tests/wayland/pointer.c)
moves and clicks as a mouse would, wtype presses keys through a virtual
keyboard, grim reads the screen and swaymsg the windows' places and focus.

  - the program's own Wayland windows, taken where WAYLAND_DISPLAY is set
    and there is no DISPLAY, where SDL_VIDEODRIVER=wayland asks for them
    beside a working DISPLAY, and where neither display is named but the
    runtime folder has a wayland-0 socket: the same frame as on X11;
  - a category button lights under the pointer; the hand cursor over a slot,
    the arrow over the background (the cursor as drawn by the compositor);
  - a slot click shows its entry; a click on the screenshot opens the picture
    window (kept above the browser, focused, the picture's size), Escape
    closes it and the browser has the focus again; Alt+2 shows the second
    category (a key with its modifier, named through xkbcommon);
  - the error box (a collection folder that is not there): shown with its
    text, Escape ends the program with status 1;
  - no OpenGL or EGL anywhere (no EGL library, no EGL driver): the same
    window, and none of their libraries loaded;
  - the portable program, when it has been built: the same frame as on X11;
  - the compositor killed under the program: it says it lost the display
    and ends with status 1 within seconds (no crash, no hang).

usage: window_test.py SKARVEL POINTER_HELPER COLLECTION [PORTABLE_SKARVEL]
(run on an X display: tests/with-display.sh)
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 800, 432           # the browser's client area
OUTPUT = (1024, 768)               # the compositor's one screen
NOBODY = 65534


class Fail(Exception):
    pass


def wait_for(seconds, probe, step=0.1):
    """The first true value probe() gives within the time, or None."""
    end = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            return None
        time.sleep(step)


def end(process):
    """Asks a process to end, and makes it after 5 seconds."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Picture:
    """RGB pixels read from a binary PPM (what grim and ImageMagick write)."""

    def __init__(self, data):
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise Fail("not an 8-bit PPM: %r" % fields)
        self.width, self.height = int(fields[1]), int(fields[2])
        self.rgb = data[pos + 1:pos + 1 + 3 * self.width * self.height]

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def crop(self, x, y, w, h):
        rows = b"".join(self.rgb[3 * ((y + r) * self.width + x):3 * ((y + r) * self.width + x + w)] for r in range(h))
        return Picture(b"P6 %d %d 255\n" % (w, h) + rows)

    def differing(self, other):
        """How many pixels differ (all of them when the sizes do)."""
        if (self.width, self.height) != (other.width, other.height):
            return self.width * self.height
        a, b = self.rgb, other.rgb
        return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])

    def colours(self):
        return len({self.rgb[i:i + 3] for i in range(0, len(self.rgb), 3)})


class Sway:
    def __init__(self, work):
        self.runtime = os.path.join(work, "runtime")
        os.mkdir(self.runtime, 0o700)
        config = os.path.join(self.runtime, "sway.conf")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 resolution %dx%d position 0 0\ndefault_border none\n" % OUTPUT)
        prefix = []
        if os.getuid() == 0:
            # sway refuses to run as root: the compositor runs as nobody, in
            # a runtime folder of its own (root's clients reach it all the same).
            os.chmod(work, 0o711)
            for path in (self.runtime, config):
                os.chown(path, NOBODY, NOBODY)
            prefix = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"]
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK")}
        env.update(XDG_RUNTIME_DIR=self.runtime, HOME=self.runtime, WLR_BACKENDS="headless",
                   WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1", XCURSOR_THEME="Adwaita", XCURSOR_SIZE="24")
        self.log = open(os.path.join(work, "sway.log"), "w")
        self.process = subprocess.Popen(prefix + ["sway", "-c", config], env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT)

        def sockets():
            names = os.listdir(self.runtime)
            display = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            return (display[0], ipc[0]) if display and ipc else None

        found = wait_for(10, sockets)
        if not found:
            self.stop()
            raise Fail("sway did not start: " + open(os.path.join(work, "sway.log")).read()[-2000:])
        self.display, ipc = found
        self.ipc = os.path.join(self.runtime, ipc)

    def client_env(self, keep_x=False, **more):
        env = dict(os.environ)
        if not keep_x:
            env.pop("DISPLAY", None)
        env.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.display, SWAYSOCK=self.ipc,
                   XCURSOR_THEME="Adwaita", XCURSOR_SIZE="24")
        if "ASAN_OPTIONS" in env:
            # The sanitized build: its whole-stack unwinding on every
            # allocation deadlocks in libgcc's unwinder under llvmpipe (whose
            # JIT registers its frames while holding the unwinder's lock), and
            # the blocks SDL's Wayland driver and Mesa keep to the end are
            # left by libraries unloaded before the leak check can name
            # them. Address and undefined-behaviour checks stay on; leaks
            # are the X11 tests' to find.
            env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=1:detect_leaks=0"
        env.update(more)
        return env

    def views(self):
        tree = json.loads(subprocess.run(["swaymsg", "-r", "-t", "get_tree"], env=self.client_env(),
                                         capture_output=True, check=True).stdout)
        found = []

        def walk(node):
            if node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(tree)
        return found

    def view(self, name):
        for v in self.views():
            if v.get("name") == name:
                return v
        return None

    @staticmethod
    def origin(view):
        """Where the window's own pixels start on the screen."""
        return (view["rect"]["x"] + view["window_rect"]["x"], view["rect"]["y"] + view["window_rect"]["y"])

    def shot(self, x=0, y=0, w=OUTPUT[0], h=OUTPUT[1]):
        out = subprocess.run(["grim", "-t", "ppm", "-g", "%d,%d %dx%d" % (x, y, w, h), "-"],
                             env=self.client_env(), capture_output=True, check=True).stdout
        return Picture(out)

    def keys(self, *names):
        # A short pause first: wtype's keyboard is new to the seat each time,
        # and the window takes a moment to be given it.
        args = ["wtype", "-s", "300"]
        for n in names:
            args += ["-k", n]
        subprocess.run(args, env=self.client_env(), check=True)

    def stop(self):
        end(self.process)
        self.log.close()


class Pointer:
    """The virtual mouse: absolute moves in screen coordinates, left clicks."""

    def __init__(self, helper, env):
        self.process = subprocess.Popen([helper], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ready":
            end(self.process)
            raise Fail("the virtual pointer did not start")

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        if answer != "ok":
            raise Fail("virtual pointer: %r answered %r" % (line, answer))

    def move(self, x, y):
        self.send("move %d %d %d %d" % (x, y, OUTPUT[0], OUTPUT[1]))
        time.sleep(0.1)

    def click(self, x, y):
        self.move(x, y)
        self.send("press")
        self.send("release")
        time.sleep(0.2)

    def close(self):
        self.process.stdin.close()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            end(self.process)


class Program:
    def __init__(self, work, name, program, collection, env, args=()):
        self.folder = os.path.join(work, name)
        shutil.copytree(collection, self.folder)
        shutil.copy(program, os.path.join(self.folder, "skarvel"))
        self.log_path = os.path.join(work, name + ".log")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(["./skarvel", *args], cwd=self.folder, env=env, stdout=self.log,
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


TITLE = "Skarvel rinkinys 2026: žaidimai, programos ir vaizdo įrašai"


def x11_frame(work, name, program, collection):
    """The browser's first frame on the X display this test runs on."""
    env = dict(os.environ, SDL_VIDEODRIVER="x11")
    env.pop("WAYLAND_DISPLAY", None)
    p = Program(work, name, program, collection, env)
    try:
        def window():
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "SKARVEL"], capture_output=True,
                                 text=True).stdout.split()
            return out[0] if out else None

        win = wait_for(30, window)
        if not win:
            raise Fail("%s: no window on X11: %s" % (name, p.output()))
        time.sleep(1)
        data = subprocess.run(["import", "-window", win, "-depth", "8", "ppm:-"], capture_output=True,
                              check=True).stdout
        frame = Picture(data)
        if (frame.width, frame.height) != (WIDTH, HEIGHT):
            raise Fail("%s: X11 window is %dx%d" % (name, frame.width, frame.height))
        return frame
    finally:
        p.stop()


def browser_view(sway, program):
    view = wait_for(30, lambda: (lambda v: v if v and v.get("pid") == program.process.pid else None)(sway.view(TITLE)))
    if not view:
        raise Fail("no browser window on Wayland (windows: %s): %s"
                    % ([v.get("name") for v in sway.views()], program.output()))
    if view.get("app_id") != "SKARVEL":
        raise Fail("app_id %r, not SKARVEL" % view.get("app_id"))
    return view


def same_frame(sway, view, reference, what):
    x, y = Sway.origin(view)
    last = []

    def equal():
        last[:] = [reference.differing(sway.shot(x, y, WIDTH, HEIGHT))]
        return last[0] == 0

    if not wait_for(10, equal, 0.3):
        raise Fail("%s: %d pixels differ from the X11 frame" % (what, last[0]))
    print("%s: the first frame is the X11 one, pixel for pixel" % what)


def cursor_mask(sway, at, bare):
    """The pixels around `at` that the pointer there changes (against `bare`,
    the same place with the pointer far away), relative to the pointer."""
    x, y = at
    box = (x - 8, y - 8, 40, 40)
    with_cursor = sway.shot(*box)
    without = bare.crop(*box)
    return {(i % box[2], i // box[2]) for i in range(box[2] * box[3])
            if with_cursor.rgb[3 * i:3 * i + 3] != without.rgb[3 * i:3 * i + 3]}


def bounds(mask):
    """The box (left, top, right, bottom) a cursor mask covers, relative to the pointer."""
    if not mask:
        return None
    return (min(x for x, _ in mask) - 8, min(y for _, y in mask) - 8,
            max(x for x, _ in mask) - 8, max(y for _, y in mask) - 8)


def apart(a, b):
    return max(abs(p - q) for p, q in zip(a, b))


def use_the_browser(sway, helper, view):
    ox, oy = Sway.origin(view)
    pointer = Pointer(helper, sway.client_env())
    try:
        at = lambda x, y: (ox + x, oy + y)

        # PATCH lights up under the pointer (the first moves also give the
        # window its pointer: the seat had none before).
        pointer.move(*at(400, 60))
        pointer.move(*at(510, 104))
        reddish = lambda: (lambda r, g, b: r > 150 and g < 90)(*sway.shot(*at(470, 104), 1, 1).pixel(0, 0))
        if not wait_for(5, reddish):
            raise Fail("PATCH is not lit under the pointer: %s" % (sway.shot(*at(470, 104), 1, 1).pixel(0, 0),))
        pointer.move(*at(400, 60))
        if not wait_for(5, lambda: not reddish()):
            raise Fail("PATCH stays lit over the background")
        print("PATCH lights up under the pointer and goes back")

        # The cursor: the same arrow at two places of the background, the
        # hand over a slot button.
        pointer.move(OUTPUT[0] - 20, OUTPUT[1] - 20)
        time.sleep(0.3)
        bare = sway.shot()
        masks = {}
        for name, place in (("arrow", at(600, 40)), ("arrow again", at(150, 135)), ("hand", at(118, 201))):
            pointer.move(*place)
            time.sleep(0.3)
            masks[name] = cursor_mask(sway, place, bare)
        arrow, again, hand = (bounds(masks[n]) for n in ("arrow", "arrow again", "hand"))
        print("cursor drawn over %s (arrow), %s (arrow again), %s (hand), around the pointer" % (arrow, again, hand))
        if not arrow or len(masks["arrow"]) < 30:
            raise Fail("no cursor drawn over the background")
        # The same picture at two places; only a pixel of its soft shadow may
        # vanish into a background of its colour.
        if apart(arrow, again) > 1:
            raise Fail("the arrow differs between two places of the background")
        if not hand or apart(arrow, hand) < 3:
            raise Fail("the cursor over a slot is the arrow still")

        # The first slot shows its entry: the screenshot area changes.
        before = sway.shot(*at(240, 190), 220, 165)
        pointer.click(*at(118, 171))
        if not wait_for(5, lambda: sway.shot(*at(240, 190), 220, 165).differing(before) > 1000):
            raise Fail("the slot click changed nothing in the screenshot area")
        print("a slot click shows the entry")

        # The screenshot opens the picture window: above the browser, with
        # the focus, at the big picture's size, painted.
        pointer.click(*at(350, 270))
        pic = wait_for(10, lambda: sway.view("pic"))
        if not pic:
            raise Fail("the picture window did not appear")
        pic = wait_for(5, lambda: (lambda v: v if v and v["window_rect"]["width"] == 640 else None)(sway.view("pic")))
        if not pic:
            raise Fail("picture window: %s" % sway.view("pic"))
        if pic["type"] != "floating_con" or (pic["window_rect"]["width"], pic["window_rect"]["height"]) != (640, 480):
            raise Fail("picture window: %s %s" % (pic["type"], pic["window_rect"]))
        if not pic["focused"]:
            raise Fail("the picture window has not the focus")
        px, py = Sway.origin(pic)
        seen = sway.shot(max(px, 0), max(py, 0), min(200, OUTPUT[0] - px), min(100, OUTPUT[1] - py)).colours()
        if seen < 50:
            raise Fail("the picture window shows %d colours" % seen)
        print("the picture window: floating above the browser, focused, 640x480, painted (%d colours)" % seen)

        sway.keys("Escape")
        if not wait_for(5, lambda: sway.view("pic") is None):
            raise Fail("Escape left the picture window open")
        if not wait_for(5, lambda: (sway.view(TITLE) or {}).get("focused")):
            raise Fail("the browser has not the focus back")
        print("Escape closes the picture window; the browser has the focus")

        # Alt+2 shows the second category's entries. Typed by another
        # virtual keyboard: the seat's keyboard went with wtype's and came
        # back with this one, as when a keyboard is unplugged and another
        # plugged in.
        slots = lambda: sway.shot(*at(20, 160), 200, 240)
        before = slots()
        subprocess.run(["wtype", "-s", "300", "-M", "alt", "-k", "2", "-m", "alt"], env=sway.client_env(), check=True)
        if not wait_for(5, lambda: slots().differing(before) > 500):
            raise Fail("Alt+2 did not change the category")
        print("Alt+2 shows the second category's entries")
    finally:
        pointer.close()


def compositor_dies(sway, program):
    """Kills the compositor under a program showing its windows: the program
    must say so and end with status 1 within seconds."""
    sway.process.kill()
    sway.process.wait()
    status = program.wait(10)
    out = program.output()
    if status is None:
        raise Fail("the compositor died; the program still runs after 10 s: %r" % out)
    if status != 1 or "skarvel: lost the connection to the Wayland display" not in out:
        raise Fail("the compositor died; the program ended with status %s: %r" % (status, out))
    print("the compositor died: status 1, %s" % out.strip())


def main():
    program, helper, collection = sys.argv[1:4]
    portable = sys.argv[4] if len(sys.argv) > 4 else ""
    if not os.environ.get("DISPLAY"):
        raise Fail("run on an X display (tests/with-display.sh)")
    work = tempfile.mkdtemp()
    sway = None
    programs = []
    try:
        reference = x11_frame(work, "x11", program, collection)
        sway = Sway(work)

        # Wayland where there is no X display.
        p = Program(work, "picked", program, collection, sway.client_env())
        programs.append(p)
        view = browser_view(sway, p)
        same_frame(sway, view, reference, "Wayland taken without DISPLAY")
        use_the_browser(sway, helper, view)
        p.stop()
        if re.search("error|sanitizer", p.output(), re.I):
            raise Fail("the program wrote: " + p.output())

        # Told to, beside a working X display.
        p = Program(work, "told", program, collection, sway.client_env(keep_x=True, SDL_VIDEODRIVER="wayland"))
        programs.append(p)
        same_frame(sway, browser_view(sway, p), reference, "SDL_VIDEODRIVER=wayland")
        p.stop()

        # Neither display named: the usual socket in the runtime folder.
        usual = os.path.join(sway.runtime, "wayland-0")
        if not os.path.exists(usual):
            os.symlink(os.path.join(sway.runtime, sway.display), usual)
        env = sway.client_env()
        env.pop("WAYLAND_DISPLAY")
        p = Program(work, "socket", program, collection, env)
        programs.append(p)
        same_frame(sway, browser_view(sway, p), reference, "no display named, a wayland-0 socket")
        p.stop()

        # The error box.
        p = Program(work, "box", program, collection, sway.client_env(), args=["/nonexistent-collection"])
        programs.append(p)
        box = wait_for(30, lambda: [v for v in sway.views() if v.get("pid") == p.process.pid] or None)
        if not box:
            raise Fail("no error box: " + p.output())
        bx, by = Sway.origin(box[0])
        size = box[0]["window_rect"]
        shown = wait_for(5, lambda: sway.shot(bx, by, size["width"], size["height"]).colours() > 8)
        if not shown:
            raise Fail("the error box is blank")
        sway.keys("Escape")
        status = p.wait(10)
        if status != 1 or "Cannot open the collection /nonexistent-collection" not in p.output():
            raise Fail("error box: status %s, output %r" % (status, p.output()))
        print("the error box shows its text; Escape ends the program with status 1")

        # Nothing of OpenGL or EGL is needed: told to use libraries that
        # are not there, the window is the same, and none is loaded.
        vendor = os.path.join(work, "no-driver.json")
        with open(vendor, "w") as f:
            f.write('{"file_format_version": "1.0.0", "ICD": {"library_path": "/nonexistent/libEGL_none.so.0"}}')
        p = Program(work, "no-gl", program, collection,
                    sway.client_env(SDL_VIDEO_EGL_DRIVER="/nonexistent/libEGL.so.1",
                                    SDL_VIDEO_GL_DRIVER="/nonexistent/libGL.so.1",
                                    __EGL_VENDOR_LIBRARY_FILENAMES=vendor))
        programs.append(p)
        same_frame(sway, browser_view(sway, p), reference, "no EGL or OpenGL library to be found")
        with open("/proc/%d/maps" % p.process.pid) as f:
            loaded = sorted({line.split()[-1] for line in f if re.search(r"lib(EGL|GL|OpenGL|GLX|gallium|glapi)[._-]|_dri\.so", line)})
        if loaded:
            raise Fail("OpenGL or EGL libraries loaded: %s" % loaded)
        print("none of OpenGL's or EGL's libraries is loaded")
        p.stop()

        if portable and os.path.exists(portable):
            portable_reference = x11_frame(work, "portable-x11", portable, collection)
            p = Program(work, "portable", portable, collection, sway.client_env())
            programs.append(p)
            same_frame(sway, browser_view(sway, p), portable_reference, "the portable program")
            p.stop()
        else:
            print("the portable program is not built (%s): not tried" % (portable or "no path given"))

        # The compositor dies under the program.
        p = Program(work, "orphan", program, collection, sway.client_env())
        programs.append(p)
        browser_view(sway, p)
        compositor_dies(sway, p)
    finally:
        for p in programs:
            p.stop()
        if sway:
            sway.stop()
        shutil.rmtree(work, ignore_errors=True)
    print("PASS")


if __name__ == "__main__":
    try:
        main()
    except Fail as failure:
        print("FAIL:", failure)
        sys.exit(1)
