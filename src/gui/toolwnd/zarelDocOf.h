#pragma once

namespace morvane {

class CZarelDoc;
class UICtrlWnd;

// The whole document a tool window shows, or null when it shows none. The framework hands a
// window only its document interface; the windows that send commands or read the document's
// state need the document itself, and every document the desktop makes is one.
CZarelDoc *zarelDocOf(const UICtrlWnd &window);

} // namespace morvane
