"""Pings a window as a window manager does (_NET_WM_PING), over and over, for the end-to-end
tests: each ping goes out once the one before came back, so that a program that stops
handling its events is noticed whatever it was doing.

    wmPing.py WINDOW LIMIT

It prints "answered N ms" after each answer (N: how long it took) and runs until its standard input ends; then it prints
how many pings came back and exits 0. A ping that has no answer within LIMIT seconds
ends it at once with "FAILED: ..." and exit status 1. LIMIT bounds a hang, not the program's
speed: a healthy program answers within milliseconds, one waiting on a silent clipboard not for
many seconds.
"""

import os
import select
import sys
import time

from Xlib import X, display
from Xlib.protocol import event

PACE = 0.05


def main(argv):
    d = display.Display()
    root = d.screen().root
    target = d.create_resource_object("window", int(argv[1], 0))
    limit = float(argv[2])
    protocols, ping = d.intern_atom("WM_PROTOCOLS"), d.intern_atom("_NET_WM_PING")
    if ping not in (target.get_wm_protocols() or []):
        print("FAILED: the window does not take pings", flush=True)
        return 1
    # The answer goes to the root window for the window manager, and so reaches every client
    # that watches the root window's structure.
    root.change_attributes(event_mask=X.StructureNotifyMask)
    count = 0
    while True:
        count += 1
        stamp = count & 0xFFFFFFFF
        target.send_event(event.ClientMessage(window=target, client_type=protocols,
                                              data=(32, [ping, stamp, target.id, 0, 0])))
        d.flush()
        sent = time.monotonic()
        answered = False
        while not answered:
            while d.pending_events():
                e = d.next_event()
                answered = answered or (e.type == X.ClientMessage and e.window.id == root.id and
                                        e.client_type == protocols and
                                        e.data[1][0] == ping and e.data[1][1] == stamp)
            if answered:
                break
            left = sent + limit - time.monotonic()
            if left <= 0:
                print(f"FAILED: no answer to ping {count} within {limit} s", flush=True)
                return 1
            ready, _, _ = select.select([d.fileno(), sys.stdin], [], [], left)
            if sys.stdin in ready and not os.read(sys.stdin.fileno(), 4096):
                print(f"{count - 1} pings answered", flush=True)
                return 0
        print(f"answered {(time.monotonic() - sent) * 1000:.0f} ms", flush=True)
        # The next ping a moment later, so as not to keep the program busy with pings.
        if sys.stdin in select.select([sys.stdin], [], [], PACE)[0] and \
                not os.read(sys.stdin.fileno(), 4096):
            print(f"{count} pings answered", flush=True)
            return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
