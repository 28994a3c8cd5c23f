"""Writes, one a line, each top-level window that the X server maps or unmaps, in the order the
server does it, until killed (see e2e_watch_maps in lib.sh):

    xmaps.py FILE        "ready" once it watches, then "map ID TITLE" and "unmap ID" lines

IDs are decimal, as xdotool prints them. The order of the lines is the server's own order of
the requests, so a test can tell which of two windows went first without watching the clock.
"""

import sys

from Xlib import X, display
from Xlib.error import XError


def title(d, window):
    utf8 = d.intern_atom("UTF8_STRING")
    try:
        prop = window.get_full_property(d.intern_atom("_NET_WM_NAME"), utf8)
        if prop is not None:
            return prop.value.decode("utf-8", "replace")
        name = window.get_wm_name()
        return name if isinstance(name, str) else ""
    except XError:
        return ""


def main(argv):
    d = display.Display()
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()
    with open(argv[1], "a", buffering=1, encoding="utf-8") as out:
        out.write("ready\n")
        while True:
            event = d.next_event()
            if event.type == X.MapNotify:
                out.write(f"map {event.window.id} {title(d, event.window)}\n")
            elif event.type == X.UnmapNotify:
                out.write(f"unmap {event.window.id}\n")


if __name__ == "__main__":
    main(sys.argv)
