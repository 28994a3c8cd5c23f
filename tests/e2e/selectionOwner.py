"""Another program holding the clipboard (the X selection CLIPBOARD), or with a first word
"primary" the X primary selection that a middle click pastes, for the end-to-end tests.

    selectionOwner.py silent              takes the clipboard and never answers a request
    selectionOwner.py formats             answers which formats it has (a PNG picture and
                                          text), never the data itself
    selectionOwner.py text TEXT           serves TEXT as text
    selectionOwner.py png FILE [PIECE]    serves the PNG file FILE; with PIECE, in pieces of
                                          that many bytes (the incremental transfer)

It prints "owned" once the selection is its own and runs until it loses it or is ended.
"""

import signal
import sys

from Xlib import X, Xatom, display
from Xlib.protocol import event


def main(argv):
    d = display.Display()
    w = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    atom = d.intern_atom
    targets, incr = atom("TARGETS"), atom("INCR")
    png, utf8 = atom("image/png"), atom("UTF8_STRING")
    selection = atom("CLIPBOARD")
    if argv[1] == "primary":
        selection = Xatom.PRIMARY
        argv = argv[1:]
    mode = argv[1]
    w.set_selection_owner(selection, X.CurrentTime)
    d.sync()
    if d.get_selection_owner(selection) != w:
        return 1
    print("owned", flush=True)
    if mode == "silent":
        # The requests pile up unread, as with a program that hangs.
        while True:
            signal.pause()

    if mode == "text":
        text = argv[2].encode()
        offered = {utf8: (utf8, text), Xatom.STRING: (Xatom.STRING, text)}
    elif mode == "png":
        with open(argv[2], "rb") as f:
            offered = {png: (png, f.read())}
    else:
        offered = {png: None, utf8: None}
    piece = int(argv[3]) if mode == "png" and len(argv) > 3 else 0
    # Pieces still to send, by requestor window: (property, type, data, offset).
    sending = {}
    while True:
        e = d.next_event()
        if e.type == X.SelectionClear:
            return 0
        if e.type == X.PropertyNotify and e.state == X.PropertyDelete and e.window.id in sending:
            prop, kind, data, offset = sending[e.window.id]
            chunk = data[offset:offset + piece]
            e.window.change_property(prop, kind, 8, chunk)
            if chunk:
                sending[e.window.id] = (prop, kind, data, offset + piece)
            else:
                del sending[e.window.id]
            d.flush()
            continue
        if e.type != X.SelectionRequest:
            continue
        prop = e.property if e.property != X.NONE else e.target
        if e.target == targets:
            e.requestor.change_property(prop, Xatom.ATOM, 32, [targets] + list(offered))
        elif e.target in offered and offered[e.target] is None:
            continue  # asked for the data: no answer ever comes
        elif e.target in offered:
            kind, data = offered[e.target]
            if piece and len(data) > piece:
                e.requestor.change_attributes(event_mask=X.PropertyChangeMask)
                e.requestor.change_property(prop, incr, 32, [len(data)])
                sending[e.requestor.id] = (prop, kind, data, 0)
            else:
                e.requestor.change_property(prop, kind, 8, data)
        else:
            prop = X.NONE
        e.requestor.send_event(event.SelectionNotify(time=e.time, requestor=e.requestor,
                                                     selection=e.selection, target=e.target,
                                                     property=prop))
        d.flush()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
