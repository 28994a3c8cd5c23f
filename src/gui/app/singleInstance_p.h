#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QSocketNotifier>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace morvane {

// One running instance per desktop session (user, display and settings folder): the first
// start holds a lock file and listens on a local (Unix domain) socket beside it, which only its
// user may use; a second start of the same session finds the first
// through the socket, asks it to come to the front, hands it the file named on its own command line
// and ends. Holding Ctrl while starting skips this and starts a second, independent instance.
//
// The socket speaks in 32-bit little-endian words: a request word, then for kOpenPath a byte
// count and that many bytes of a UTF-8 path. Identity and version are answered with their
// values, the others with "SUCS" or "FAIL" as four bytes (first character in the top byte).
class SingleInstance {
public:
    static constexpr std::uint32_t kIdentity = 0x4D52564E;  // "MRVN"
    static constexpr std::uint32_t kVersion = 10601;        // 1.6.1
    static constexpr std::uint32_t kSucceeded = 0x53554353; // "SUCS"
    static constexpr std::uint32_t kFailed = 0x4641494C;    // "FAIL"
    enum Request : std::uint32_t {
        kQueryIdentity = 1,
        kQueryVersion = 2,
        kRaise = 3,
        kOpenPath = 4
    };
    // Longest path accepted, in bytes.
    static constexpr std::uint32_t kMaxPathBytes = 4096;

    // name: the lock's name; the lock file and the socket live in the user's runtime folder.
    explicit SingleInstance(const std::string &name = "tolvekApp instance");
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // Opens a path handed over, true when it opened; brings the main window to the front.
    std::function<bool(const std::string &)> openPath;
    std::function<void()> raiseWindow;
    // Whether Ctrl is held at this moment; the desktop's key state unless replaced.
    std::function<bool()> ctrlHeld;

    // 0: this is the first instance (it now listens); -1: the lock cannot be made (this one
    // runs as if alone); -2: another instance holds the lock but did not answer; -3: another
    // instance runs and Ctrl is held; 1: the other instance took over (this one should end).
    // args are the program's arguments: the first one that is not a switch is handed over.
    int check(const std::vector<std::string> &args);

    // Hands path to the instance listening at socketName: true when it answered that it
    // opened it. A path that is no existing file is not sent.
    static bool handOffPath(const QString &socketName, const std::string &path);
    // The identity of the instance at socketName, 0 when none answers.
    static std::uint32_t queryIdentity(const QString &socketName);

    const QString &socketName() const { return socketName_; }

private:
    struct Connection;
    bool listen();
    void acceptOne();
    void serve(Connection &connection);
    void drop(Connection &connection);
    std::uint32_t answer(std::uint32_t request, const QByteArray &payload);

    QString socketName_;
    std::unique_ptr<QLockFile> lock_;
    int serverFd_ = -1;
    std::unique_ptr<QSocketNotifier> serverNotifier_;
    std::vector<std::unique_ptr<Connection>> connections_;
};

// The application's check at start-up: makes the process's SingleInstance (it lives as long
// as the QApplication) with the callbacks and runs its check; false when this start handed
// over to a running instance and should end.
// window gives the main window to bring to the front (null while there is none).
bool claimSingleInstance(const std::vector<std::string> &args,
                         std::function<bool(const std::string &)> open,
                         std::function<QWidget *()> window);

} // namespace morvane
