"""Drives the running program by X input for the end-to-end tests that send many inputs (see
lib.sh): one process sends the input through the XTEST extension, waits after each input until
the program has handled it and gone idle (the _MORVANE_SYNC request that lib.sh's e2e_settle
makes), and watches the program's windows, so that hundreds of inputs take seconds, not minutes.

    xdrive.py buttons PID MAIN STEP         every tool window in turn: a click on each point of
                                            a grid STEP pixels wide over its client area
    xdrive.py random PID MAIN SEED COUNT    COUNT clicks, drags and keys chosen by SEED
    xdrive.py close PID MAIN                asks the main window to close, as a window
                                            manager's close button does

PID is the program's process and MAIN its main window's id. Whatever window an input opens
(a menu, a dialog, a question) is closed again with Escape; a warning box is an error of the
program: the run stops with its title and exit status 1. Exit status 2: the program ended.
"""

import os
import random
import select
import sys
import time

from Xlib import X, XK, Xatom, display
from Xlib.error import XError
from Xlib.ext import xtest

# Seconds a wait for the program may take: a loaded machine only makes the program slower.
LIMIT = float(os.environ.get("E2E_LIMIT", "120"))
# The caption bar and the frame that the program draws around a tool window's client area.
CAPTION = 17
FRAME = 3
WARNING = "警告メッセージ"


class Ended(Exception):
    """The program is gone."""


class Failed(Exception):
    """The program showed an error."""


class Program:
    def __init__(self, pid, main):
        self.pid = pid
        self.d = display.Display()
        self.root = self.d.screen().root
        self.main = self.d.create_resource_object("window", main)
        atom = lambda name: self.d.intern_atom(name)
        self.pid_atom = atom("_NET_WM_PID")
        self.name_atom = atom("_NET_WM_NAME")
        self.type_atom = atom("_NET_WM_WINDOW_TYPE")
        self.type_names = {}
        # What does not change in a window: its process and its type.
        self.known = {}
        self.request = atom("_MORVANE_SYNC")
        self.answer = atom("_MORVANE_SYNCED")
        self.protocols = atom("WM_PROTOCOLS")
        self.delete = atom("WM_DELETE_WINDOW")
        self.count = 0
        self.main.change_attributes(event_mask=X.PropertyChangeMask)
        self.d.sync()

    def alive(self):
        try:
            os.kill(self.pid, 0)
        except OSError:
            return False
        # A process that ended but was not waited for yet.
        try:
            with open(f"/proc/{self.pid}/stat") as stat:
                return stat.read().split(") ", 1)[1][0] != "Z"
        except OSError:
            return False

    def settle(self):
        """Waits until the program has handled the input sent before and is idle."""
        self.count += 1
        value = (os.getpid() * 1000 + self.count % 1000) & 0xFFFFFFFF
        try:
            self.main.change_property(self.request, Xatom.CARDINAL, 32, [value])
            self.d.flush()
        except XError:
            raise Ended()
        deadline = time.monotonic() + LIMIT
        while True:
            try:
                got = self.main.get_full_property(self.answer, Xatom.CARDINAL)
            except XError:
                got = None
            if got is not None and len(got.value) == 1 and got.value[0] == value:
                return
            if not self.alive():
                raise Ended()
            if time.monotonic() > deadline:
                raise Failed("the program did not become idle")
            # The answer's change wakes the wait: an event read already is taken at once, one
            # still to come wakes the select.
            if not self.d.pending_events():
                select.select([self.d.fileno()], [], [], 0.05)
            while self.d.pending_events():
                self.d.next_event()

    def kind(self, w):
        """The window's type as Qt states it: "DIALOG", "UTILITY" (a tool window),
        "POPUP_MENU", "TOOLTIP", ... or "" when it states none."""
        kinds = w.get_full_property(self.type_atom, Xatom.ATOM)
        if kinds is None or not len(kinds.value):
            return ""
        first = kinds.value[0]
        if first not in self.type_names:
            self.type_names[first] = self.d.get_atom_name(first).replace("_NET_WM_WINDOW_TYPE_", "")
        return self.type_names[first]

    def windows(self):
        """The program's visible top-level windows: id -> (title, kind); tooltips, which come
        and go by themselves, left out."""
        found = {}
        for w in self.root.query_tree().children:
            try:
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                if w.id not in self.known:
                    pid = w.get_full_property(self.pid_atom, Xatom.CARDINAL)
                    ours = pid is not None and pid.value[0] == self.pid
                    self.known[w.id] = (ours, self.title(w) if ours else "",
                                        self.kind(w) if ours else "")
                ours, title, kind = self.known[w.id]
                if ours and kind != "TOOLTIP":
                    found[w.id] = (title, kind)
            except XError:
                continue
        return found

    def title(self, w):
        name = w.get_full_property(self.name_atom, 0)
        title = name.value if name else (w.get_wm_name() or "")
        return title.decode("utf-8", "replace") if isinstance(title, bytes) else title

    def geometry(self, wid):
        g = self.d.create_resource_object("window", wid).get_geometry()
        return g.x, g.y, g.width, g.height

    # --- input -----------------------------------------------------------------------------
    def move(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        self.settle()

    def button(self, button, press):
        xtest.fake_input(self.d, X.ButtonPress if press else X.ButtonRelease, button)
        self.settle()

    def click(self, x, y, button=1, times=1):
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        for _ in range(times):
            xtest.fake_input(self.d, X.ButtonPress, button)
            xtest.fake_input(self.d, X.ButtonRelease, button)
        self.settle()

    def drag(self, points, button=1):
        self.move(*points[0])
        self.button(button, True)
        for x, y in points[1:]:
            self.move(x, y)
        self.button(button, False)

    def key(self, name):
        """A key by its xdotool name: 'ctrl+z', 'Escape', 'a'."""
        *mods, last = name.split("+")
        codes = [self.keycode({"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}[m])
                 for m in mods]
        codes.append(self.keycode(last))
        for code in codes:
            xtest.fake_input(self.d, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.d, X.KeyRelease, code)
        self.settle()

    def keycode(self, name):
        code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
        if not code:
            raise ValueError(f"no key {name}")
        return code

    def raise_window(self, wid, x=None, y=None):
        w = self.d.create_resource_object("window", wid)
        if x is not None:
            w.configure(x=x, y=y, stack_mode=X.Above)
        else:
            w.configure(stack_mode=X.Above)
        self.settle()

    def close_main(self):
        """Asks the main window to close, as a window manager does."""
        from Xlib.protocol import event

        message = event.ClientMessage(window=self.main, client_type=self.protocols,
                                      data=(32, [self.delete, X.CurrentTime, 0, 0, 0]))
        self.main.send_event(message)
        # A round trip, not a flush: this process ends next, and a request only flushed can
        # be lost with its connection (a third of the first close requests were).
        self.d.sync()

    # --- what the input opened -------------------------------------------------------------
    def dismiss(self, before):
        """Closes every window that came since BEFORE (menus, dialogs, questions) with Escape;
        names them. A tool window that came stays. A warning box is the program's error.
        Returns the names and the windows shown now."""
        titles = []
        for _ in range(8):
            now = self.windows()
            new = {w: v for w, v in now.items() if w not in before and v[1] != "UTILITY"}
            if not new:
                return titles, now
            for title, kind in new.values():
                if WARNING in title:
                    raise Failed(f"a warning box came up: {title}")
                titles.append(f"{title} ({kind})" if title else kind)
            self.key("Escape")
        raise Failed(f"Escape did not close {sorted(set(titles))}")


def buttons(program, step):
    """Every tool window in turn, raised over the paper's area, clicked on a grid over its
    client area; what a click opens is closed again."""
    main = program.main.id
    tools = {w: v for w, v in program.windows().items() if w != main}
    if not tools:
        raise Failed("no tool window is shown")
    clicks = 0
    for wid, (title, *_rest) in sorted(tools.items(), key=lambda t: t[1][0]):
        if wid not in program.windows():
            continue  # a click before hid it (the Window menu's own toggles)
        program.raise_window(wid, 300, 150)
        x, y, width, height = program.geometry(wid)
        shown = program.windows()
        for cy in range(y + FRAME + CAPTION + step // 2, y + height - FRAME, step):
            for cx in range(x + FRAME + step // 2, x + width - FRAME, step):
                if wid not in shown:
                    break
                program.click(cx, cy)
                _, shown = program.dismiss(shown)
                clicks += 1
        print(f"{title}: clicked", flush=True)
    print(f"{clicks} clicks on {len(tools)} tool windows")


# The keys of the random run: what a user types while painting. Left out: the keys that end
# the program or start another one (File > Exit, the help viewer), which would end the run.
KEYS = (list("abcdefghijklmnopqrstuvwxyz0123456789") +
        ["Escape", "Return", "Tab", "space", "BackSpace", "Delete", "Left", "Right", "Up",
         "Down", "Home", "End", "Page_Up", "Page_Down", "bracketleft", "bracketright",
         "minus", "plus", "ctrl+z", "ctrl+y", "ctrl+a", "ctrl+d", "ctrl+c", "ctrl+v",
         "ctrl+x", "ctrl+plus", "ctrl+minus", "ctrl+0", "ctrl+n", "ctrl+o", "ctrl+s",
         "ctrl+shift+n", "ctrl+g", "ctrl+shift+g", "shift+Left", "shift+Right", "alt+f",
         "alt+e", "alt+l", "alt+s", "alt+t", "alt+v", "alt+w"])


def random_run(program, seed, count):
    """COUNT inputs chosen by SEED over the whole display."""
    rng = random.Random(seed)
    width = program.d.screen().width_in_pixels
    height = program.d.screen().height_in_pixels
    point = lambda: (rng.randrange(width), rng.randrange(height))
    opened = []
    before = program.windows()
    for i in range(count):
        kind = rng.choices(["click", "double", "right", "drag", "key"], [35, 8, 7, 25, 25])[0]
        if kind == "click":
            what = ("click",) + point()
            program.click(*what[1:])
        elif kind == "double":
            what = ("double",) + point()
            program.click(*what[1:], times=2)
        elif kind == "right":
            what = ("right",) + point()
            program.click(*what[1:], button=3)
        elif kind == "drag":
            x, y = point()
            points = [(x, y)]
            for _ in range(rng.randrange(2, 12)):
                x = min(max(x + rng.randrange(-120, 121), 0), width - 1)
                y = min(max(y + rng.randrange(-120, 121), 0), height - 1)
                points.append((x, y))
            what = ("drag", points[0], points[-1])
            program.drag(points)
        else:
            what = ("key", rng.choice(KEYS))
            program.key(what[1])
        try:
            titles, before = program.dismiss(before)
            opened += titles
        except Failed as failure:
            raise Failed(f"input {i} {what}: {failure}")
    print(f"{count} inputs; closed again: {sorted(set(opened))}")


def main(argv):
    command, pid, main_window = argv[1], int(argv[2]), int(argv[3], 0)
    program = Program(pid, main_window)
    try:
        if command == "buttons":
            buttons(program, int(argv[4]))
        elif command == "random":
            random_run(program, int(argv[4]), int(argv[5]))
        elif command == "close":
            program.close_main()
        else:
            print(__doc__)
            return 64
    except Ended:
        print("the program ended")
        return 2
    except Failed as failure:
        print(f"FAILED: {failure}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
