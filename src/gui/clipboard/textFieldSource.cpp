#include "gui/clipboard/textFieldSource.h"

#include "gui/base/fieldPaste.h"
#include "gui/clipboard/clipboardWatch_p.h"

namespace morvane {

namespace {

// Whichever watch is the program's at the time of asking.
class WatchedText final : public FieldPasteSource {
public:
    bool hasText() override { return ClipboardWatch::instance().hasText(); }
    QString text(QClipboard::Mode mode) override { return ClipboardWatch::instance().text(mode); }
};

} // namespace

void installTextFieldSource() {
    static WatchedText watched;
    setFieldPasteSource(&watched);
}

} // namespace morvane
