#!/usr/bin/python3
# An assistive technology's view of the running browser, through the desktop's
# accessibility service (libatspi): the tree, the names, a slot's action and
# the details it shows, the error box announced, and requests the program
# must turn away. One phase a run (the service may be restarted between).
#   atspi_client.py tree|details|error-box|flood|found-again
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib, Gio  # noqa: E402

# The Action calls this Debian's libatspi has are marked deprecated in newer ones.
warnings.filterwarnings("ignore", category=DeprecationWarning)
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def pump(seconds):
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def find_app(wait=15):
    end = time.monotonic() + wait
    while time.monotonic() < end:
        desktop = Atspi.get_desktop(0)
        apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
        apps = [a for a in apps if a is not None and a.get_name() == "Skarvel"]
        if apps:
            return apps
        time.sleep(0.2)
    return []


def children(node):
    out = []
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            out.append(child)
    return out


def walk(node):
    yield node
    for child in children(node):
        yield from walk(child)


def named(root, role, name=None):
    return [n for n in walk(root) if n.get_role() == role and (name is None or n.get_name() == name)]


def action_names(node):
    action = node.get_action_iface()
    if action is None:
        return []
    return [action.get_action_name(i) for i in range(action.get_n_actions())]


def act(node):
    return node.get_action_iface().do_action(0)


def wait_for(condition, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump(0.05)
        try:
            if condition():
                return True
        except GLib.Error:
            pass
    return False


def labelled_by(node):
    for relation in node.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY and relation.get_n_targets():
            return relation.get_target(0).get_name()
    return None


def frame_of(app):
    frames = [c for c in children(app) if c.get_role() == Atspi.Role.FRAME]
    return frames[0] if frames else None


def phase_tree(app):
    frame = frame_of(app)
    check(frame is not None and frame.get_name() == "Bandomasis rinkinys", "the browser is a frame with its caption")
    buttons = [n.get_name() for n in named(frame, Atspi.Role.PUSH_BUTTON)]
    check(buttons[:5] == ["DEMO", "SHAREWARE", "PATCH", "SOFTWARE", "VIDEO"], "five category push buttons: %s" % buttons)
    check(buttons[-1] == "ĮDIEGTI", "the action button is a push button named by its caption")
    check(all(action_names(n) == ["press"] for n in named(frame, Atspi.Role.PUSH_BUTTON)), "push buttons press")
    lists = named(frame, Atspi.Role.LIST)
    items = [n.get_name() for n in named(frame, Atspi.Role.LIST_ITEM)]
    # Slot 8 is "none" (hidden), slots 5 and 7 hold no title: not exposed.
    check(len(lists) == 1 and items == ["Pirmas žaidimas", "Antras", "Trečias", "Ketvirtas", "AB"],
          "the shown slots are list items named by their titles: %s" % items)
    check(not named(frame, Atspi.Role.LINK), "no links before an entry is shown")
    check(all(c.get_state_set().contains(Atspi.StateType.SHOWING) for c in walk(frame)), "all nodes are showing")
    check(frame.get_extents(Atspi.CoordType.SCREEN).width == 800, "the frame is 800 wide on the screen")


def phase_details(app):
    frame = frame_of(app)
    first = named(frame, Atspi.Role.LIST_ITEM, "Pirmas žaidimas")[0]
    check(action_names(first) == ["click"], "a list item's action is click")
    check(act(first), "the slot's action is taken")
    shown = wait_for(lambda: named(frame, Atspi.Role.LABEL, "Strategija"))
    check(shown, "the slot's details are in the tree")
    if not shown:
        return
    genre = named(frame, Atspi.Role.LABEL, "Strategija")[0]
    check(labelled_by(genre) == "Žanras:", "the genre is labelled by its caption")
    links = named(frame, Atspi.Role.LINK)
    check([l.get_name() for l in links] == ["Leidėjas", "Kūrėjai UAB"] or
          sorted(l.get_name() for l in links) == ["Kūrėjai UAB", "Leidėjas"], "developer and publisher are links")
    check(all(action_names(l) == ["jump"] for l in links), "links jump")
    check(all(labelled_by(l) in ("Kūrėjas:", "Leidėjas:") for l in links), "links are labelled by their captions")
    images = named(frame, Atspi.Role.IMAGE)
    check(len(images) == 1 and images[0].get_name() == "Pirmas žaidimas" and action_names(images[0]) == ["click"],
          "the screenshot is an image named after the entry, with an action")
    item = named(frame, Atspi.Role.LIST_ITEM, "Pirmas žaidimas")[0]
    check(item.get_state_set().contains(Atspi.StateType.SELECTED), "the entry on show is selected")
    # The screenshot's action opens the picture window, a window of the application.
    check(act(images[0]), "the screenshot's action is taken")
    check(wait_for(lambda: any(c.get_role() == Atspi.Role.WINDOW for c in children(app))),
          "the picture window is a window")


def phase_error_box(app):
    frame = frame_of(app)
    events = []

    def heard(event):
        try:
            events.append((event.type, event.source.get_role() if event.source else None))
        except GLib.Error:
            events.append((event.type, None))  # gone by the time we ask (the box closing)

    listener = Atspi.EventListener.new(heard)
    for kind in ("window:create", "window:activate", "object:state-changed:showing"):
        listener.register(kind)
    pump(0.3)
    fourth = named(frame, Atspi.Role.LIST_ITEM, "Ketvirtas")[0]
    check(act(fourth), "the slot whose screenshot is missing is acted on")

    def alert():
        found = [c for c in children(app) if c.get_role() == Atspi.Role.ALERT]
        return found[0] if found else None

    check(wait_for(lambda: alert() is not None), "the error box appears as an alert")
    box = alert()
    if box is None:
        return
    pump(0.5)
    check(any(t == "window:create" and r == Atspi.Role.ALERT for t, r in events), "the alert is announced: %s" % events)
    labels = [n.get_name() for n in named(box, Atspi.Role.LABEL)]
    check(any("screens\\missing.jpg" in l for l in labels), "the alert reads its message: %s" % labels)
    ok = named(box, Atspi.Role.PUSH_BUTTON, "OK")
    check(len(ok) == 1 and ok[0].get_state_set().contains(Atspi.StateType.FOCUSED), "its OK button has the focus")
    # While the box is up the browser takes no action, from anyone.
    video = named(frame, Atspi.Role.PUSH_BUTTON, "VIDEO")[0]
    check(not act(video), "a category button's action is refused while the box is up")
    pump(0.5)
    check(named(frame, Atspi.Role.PUSH_BUTTON, "ĮDIEGTI"), "and nothing happened: the action button still installs")
    check(act(ok[0]), "OK's action is taken")
    check(wait_for(lambda: alert() is None), "the box is gone")


def bus_of(app):
    # The service's own bus, and our program's name on it, asked for plainly.
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
    apps = bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible",
                         "GetChildren", None, None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    for name, path in apps:
        got = bus.call_sync(name, path, "org.freedesktop.DBus.Properties", "Get",
                            GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "Name")), None,
                            Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        if got == "Skarvel":
            return bus, name
    raise RuntimeError("Skarvel is not on the service's bus")


def phase_flood(app):
    bus, name = bus_of(app)
    frame = frame_of(app)
    frame_path = "/org/a11y/atspi/accessible/w1"  # the first window the program made

    def call(path, iface, method, args=None, reply=None):
        try:
            return bus.call_sync(name, path, iface, method, args, reply, Gio.DBusCallFlags.NONE, 5000, None)
        except GLib.Error as error:
            return error

    start = time.monotonic()
    answers = [call(frame_path, "org.a11y.atspi.Accessible", "GetChildAtIndex", GLib.Variant("(i)", (i,)))
               for i in range(3000)]
    good = sum(1 for a in answers if not isinstance(a, GLib.Error))
    count = frame.get_child_count()
    check(count > 0 and good == count, "3000 children asked for: %d found of %d, the rest refused" % (good, count))
    bogus = ["/org/a11y/atspi/accessible/w999999c3", "/org/a11y/atspi/accessible/w1c99999999999999999999",
             "/org/a11y/atspi/accessible/w", "/org/a11y/atspi/accessible/w1c_1", "/org/a11y/atspi/accessible/w1l7",
             "/org/a11y/atspi/accessible/w1c0", "/x"]  # c0: the background, never told
    answers = [call(p, "org.a11y.atspi.Accessible", "GetRole") for p in bogus for _ in range(200)]
    check(all(isinstance(a, GLib.Error) and "UnknownObject" in a.message for a in answers),
          "%d requests for nodes that do not exist are turned away" % len(answers))
    check(time.monotonic() - start < 60, "and answered in %.1f s" % (time.monotonic() - start))
    # A node of the closed error box (the window after the browser's and the picture window's).
    closed = call("/org/a11y/atspi/accessible/w3", "org.a11y.atspi.Accessible", "GetRole")
    check(isinstance(closed, GLib.Error), "a node of a closed window is not found")
    check(frame.get_name() == "Bandomasis rinkinys", "the browser still answers")


def main():
    phase = sys.argv[1]
    apps = find_app()
    check(len(apps) == 1, "the application is listed once, named Skarvel (%d found)" % len(apps))
    if not apps:
        return 1
    app = apps[0]
    if phase == "tree":
        phase_tree(app)
    elif phase == "details":
        phase_details(app)
    elif phase == "error-box":
        phase_error_box(app)
    elif phase == "flood":
        phase_flood(app)
    elif phase == "found-again":
        check(frame_of(app) is not None and frame_of(app).get_name() == "Bandomasis rinkinys", "the frame is back")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
