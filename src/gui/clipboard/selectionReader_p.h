#pragma once

#include <QByteArray>
#include <QStringList>

#include <chrono>
#include <functional>

namespace morvane {

// How long a request to another program's clipboard may wait: up to the limit without an
// answer (none: no limit), and only while it is still wanted.
struct SelectionWait {
    std::chrono::milliseconds limit = std::chrono::milliseconds::max();
    std::function<bool()> abandoned;
};

// What the owner of the clipboard gave for one request: the bytes, or nothing when there is no
// owner or it refused; silent when it did not answer within the wait.
struct SelectionReply {
    enum class Kind { Given, Refused, Silent };
    Kind kind = Kind::Refused;
    QByteArray bytes;
};

// What the owner of the clipboard offers; answered false when it was silent.
struct SelectionOffer {
    bool answered = false;
    QStringList formats;
};

// Reads the clipboard another program holds without the desktop's own clipboard, whose every
// question waits for the owner. Used by one thread at a time.
class SelectionReader {
public:
    virtual ~SelectionReader() = default;
    // The format names the owner offers: empty without an owner or when it refused.
    virtual SelectionOffer formats(const SelectionWait &wait) = 0;
    // The owner's data in one of its formats.
    virtual SelectionReply data(const QString &format, const SelectionWait &wait) = 0;
};

} // namespace morvane
