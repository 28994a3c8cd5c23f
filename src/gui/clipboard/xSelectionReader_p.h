#pragma once

#include "gui/clipboard/selectionReader_p.h"

#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace morvane {

// Reads another program's selection (the clipboard, or the X selection a middle click pastes)
// over a connection of its own to the X display, so that a wait for an owner that does not
// answer holds up only the thread that asks. Each request
// gets a window of its own, destroyed afterwards: an answer that comes late finds no window
// and cannot be taken for the answer to a later request. Large data arrives in pieces (the
// incremental transfer); the limit counts from the last piece.
class XSelectionReader final : public SelectionReader {
public:
    // A reader of the selection of that name (CLIPBOARD, PRIMARY) on the display named by
    // DISPLAY; null when it cannot be reached.
    static std::unique_ptr<XSelectionReader> open(const char *selection);
    ~XSelectionReader() override;
    XSelectionReader(const XSelectionReader &) = delete;
    XSelectionReader &operator=(const XSelectionReader &) = delete;

    SelectionOffer formats(const SelectionWait &wait) override;
    SelectionReply data(const QString &format, const SelectionWait &wait) override;

private:
    XSelectionReader(xcb_connection_t *connection, std::uint32_t root, const char *selection);

    std::uint32_t atom(const QByteArray &name);
    QString atomName(std::uint32_t atom);
    SelectionReply transfer(std::uint32_t target, const SelectionWait &wait);
    // The property's whole value, deleted from the window; false when it could not be read.
    bool takeProperty(std::uint32_t window, QByteArray &out, std::uint32_t &type);

    xcb_connection_t *connection_;
    std::uint32_t root_;
    std::uint32_t selection_;
    std::uint32_t targets_;
    std::uint32_t incr_;
    std::uint32_t property_;
};

} // namespace morvane
