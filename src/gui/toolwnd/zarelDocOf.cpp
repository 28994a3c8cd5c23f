/*
 * Casts a window's active document at run time; another document type gives null.
 */
#include "gui/toolwnd/zarelDocOf.h"

#include "gui/doc/zarelDoc.h"
#include "gui/uiframe/uiCtrlWnd.h"

namespace morvane {

CZarelDoc *zarelDocOf(const UICtrlWnd &window) {
    return dynamic_cast<CZarelDoc *>(window.activeDoc());
}

} // namespace morvane
