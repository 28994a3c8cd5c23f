#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct xcb_connection_t;

namespace morvane {

// Lets a driver outside the program (the end-to-end tests) wait until the program has handled
// everything sent to it before, instead of waiting a fixed time. The driver sets the 32-bit
// property _MORVANE_SYNC on one of the program's windows; the X server reports that change
// after the input it was sent before, so once the program has seen the report and gone idle,
// it has handled that input. Then it copies the value into the property _MORVANE_SYNCED of the
// same window, which the driver watches.
class X11SyncProbe : public QAbstractNativeEventFilter {
public:
    // Installs the probe on the application's X connection; null when the program does not
    // run on X. requested is called when a request arrives: the program's idle work starts
    // again, so the answer waits for it.
    static std::unique_ptr<X11SyncProbe> install(std::function<void()> requested);
    ~X11SyncProbe() override;
    X11SyncProbe(const X11SyncProbe &) = delete;
    X11SyncProbe &operator=(const X11SyncProbe &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    // Answers the requests received so far; the program calls it whenever it is idle.
    void answer();

private:
    X11SyncProbe(xcb_connection_t *connection, std::uint32_t request, std::uint32_t answer,
                 std::function<void()> requested);

    xcb_connection_t *connection_;
    std::uint32_t requestAtom_;
    std::uint32_t answerAtom_;
    std::function<void()> requested_;
    // The windows whose request is not answered yet.
    std::vector<std::uint32_t> windows_;
};

} // namespace morvane
