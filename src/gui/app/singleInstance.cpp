/*
 * Lets the first start of a session own a lock and a local socket, and lets later starts pass
 * their request to it. The lock alone decides who is first; the socket is bound only while it is
 * held. On the client side check makes a short connection for each request, while on the owner's
 * side notifiers lead from acceptOne to serve, which cuts the byte stream into requests and lets
 * answer run the callbacks. These run in the owner's event loop, so they must be set before check
 * starts listening.
 */
#include "gui/app/singleInstance_p.h"

#include "core/base/pathUtil.h"
#include "gui/app/commandLine_p.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QWidget>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace morvane {

namespace {

// These limits are in milliseconds.
constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 3000;
// Opening a large file happens while the sender waits.
constexpr int kOpenAnswerMs = 60000;

// Lowest byte first on any machine: 0x4D52564E becomes the bytes 4E 56 52 4D.
QByteArray word(std::uint32_t v) {
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(v >> (8 * i));
    return out;
}

// The caller makes sure that four bytes exist from at on. The cast through unsigned char keeps a
// byte of 0x80 or more from spreading its sign into the higher bytes.
std::uint32_t wordAt(const QByteArray &bytes, qsizetype at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return v;
}

QString runtimeFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

// Fails for an empty path or one that would leave no room for the closing zero, which the memset
// has already put behind the copied bytes.
bool socketAddress(const QString &name, sockaddr_un &address) {
    const QByteArray path = QFile::encodeName(name);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

// Only a peer of the same user may talk to the running instance.
bool sameUser(int fd) {
    // The kernel fills in these credentials, so they do not depend on anything the peer sends. If
    // they cannot be read, the peer counts as another user.
    ucred cred{};
    socklen_t length = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == getuid();
}

// A blocking client connection with time limits on every wait.
class Client {
public:
    // A failure at any step leaves fd_ at -1, which isOpen reports.
    explicit Client(const QString &name) {
        sockaddr_un address{};
        if (!socketAddress(name, address))
            return;
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd_ < 0)
            return;
        // The socket does not block, so a connect may still be in progress here; it becomes
        // writable when the attempt ends, whether or not it succeeded.
        if (::connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 &&
            (errno != EINPROGRESS || !waitFor(POLLOUT, kConnectMs))) {
            close();
            return;
        }
        // Writability alone does not prove a connection: the pending error tells how the attempt
        // ended.
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            close();
    }
    ~Client() { close(); }
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    bool isOpen() const { return fd_ >= 0; }

    // Sends the request and waits up to waitMs for a four-byte answer; 0 when none came.
    std::uint32_t ask(const QByteArray &request, int waitMs) {
        qsizetype sent = 0;
        // A send may take only part of the request, so the loop goes on from the bytes already
        // accepted. MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would
        // end the process.
        while (isOpen() && sent < request.size()) {
            const ssize_t n = ::send(fd_, request.constData() + sent,
                                     static_cast<std::size_t>(request.size() - sent), MSG_NOSIGNAL);
            if (n > 0)
                sent += n;
            else if (n < 0 && (errno == EAGAIN || errno == EINTR))
                waitFor(POLLOUT, kAnswerMs);
            else
                return 0;
        }
        QByteArray answer;
        while (isOpen() && answer.size() < 4) {
            // waitMs applies to each wait, so an answer arriving in pieces starts the limit anew
            // with each piece.
            if (!waitFor(POLLIN, waitMs))
                return 0;
            char buf[4];
            const ssize_t n = ::recv(fd_, buf, static_cast<std::size_t>(4 - answer.size()), 0);
            if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR)))
                return 0;
            if (n > 0)
                answer.append(buf, n);
        }
        return answer.size() == 4 ? wordAt(answer, 0) : 0;
    }

private:
    // True only when the wanted event itself came; a timeout or a hang-up alone gives false. A
    // wait broken by a signal starts again with the full time.
    bool waitFor(short events, int ms) {
        pollfd p{fd_, events, 0};
        int r = 0;
        do {
            r = ::poll(&p, 1, ms);
        } while (r < 0 && errno == EINTR);
        return r > 0 && (p.revents & events) != 0;
    }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
};

// The desktop session the program belongs to: one display (its screen number aside: the
// screens of one X display are one desktop) and one settings folder. A start on another
// display, or with another settings folder, is another session and gets a program of its own.
QByteArray sessionScope() {
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) {
        display = qEnvironmentVariable("DISPLAY");
        // Only a dot after the last colon begins a screen number: ":0.1" becomes ":0", while the
        // dots of a host name before the colon stay.
        const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
        const qsizetype dot = display.lastIndexOf(QLatin1Char('.'));
        if (colon >= 0 && dot > colon)
            display.truncate(dot);
    } else {
        display.prepend(QStringLiteral("wayland:"));
    }
    const QString settings =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .absolutePath();
    return (display + QLatin1Char('\n') + settings).toUtf8();
}

} // namespace

// One connection of a client, read as its bytes come.
struct SingleInstance::Connection {
    int fd = -1;
    QByteArray buffer;
    std::unique_ptr<QSocketNotifier> notifier;
};

// The name, user and session are hashed to 16 hex digits, which gives both files the same base
// name and keeps the path short, as a socket address holds little. Changing any part of the hashed
// text makes new starts miss an instance that uses the old one.
SingleInstance::SingleInstance(const std::string &name) {
    const QString user = qEnvironmentVariable("USER", QString::number(getuid()));
    const QByteArray tag = QCryptographicHash::hash(QByteArray::fromStdString(name) +
                                                        user.toUtf8() + '\n' + sessionScope(),
                                                    QCryptographicHash::Sha1)
                               .toHex()
                               .left(16);
    const QString base = runtimeFolder() + QStringLiteral("/morvane-") + QString::fromLatin1(tag);
    socketName_ = base + QStringLiteral(".sock");
    lock_ = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    // Asks for the keys' present state, since no key event has to have reached the program this
    // early.
    ctrlHeld = [] { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; };
}

SingleInstance::~SingleInstance() {
    // A Connection does not close its descriptor itself, so this is done by hand.
    for (auto &connection : connections_)
        ::close(connection->fd);
    serverNotifier_.reset();
    // Only an instance that is listening removes the socket file, so one that found the lock taken
    // leaves the owner's in place. The lock is a member and is released after this body, when the
    // file is already gone.
    if (serverFd_ >= 0) {
        ::close(serverFd_);
        ::unlink(QFile::encodeName(socketName_).constData());
    }
}

// The order matters: the lock is tried without waiting, Ctrl is looked at only when another
// instance holds it, and nothing is raised or sent before that instance has shown its identity.
int SingleInstance::check(const std::vector<std::string> &args) {
    if (lock_->tryLock(0))
        return listen() ? 0 : -1;
    if (lock_->error() != QLockFile::LockFailedError)
        return -1;
    if (ctrlHeld && ctrlHeld())
        return -3;
    if (queryIdentity(socketName_) != kIdentity)
        return -2;
    {
        // The block ends this connection before the path is sent over its own. Neither answer
        // changes the result 1.
        Client client(socketName_);
        client.ask(word(kRaise), kAnswerMs);
    }
    const ShellCommand command = parseShellCommand(args);
    if (command.kind == ShellCommand::Open)
        handOffPath(socketName_, command.fileName);
    return 1;
}

std::uint32_t SingleInstance::queryIdentity(const QString &socketName) {
    Client client(socketName);
    return client.isOpen() ? client.ask(word(kQueryIdentity), kAnswerMs) : 0;
}

bool SingleInstance::handOffPath(const QString &socketName, const std::string &path) {
    if (path.empty() || path.size() > kMaxPathBytes || classifyPath(path) != kPathFile)
        return false;
    Client client(socketName);
    if (!client.isOpen())
        return false;
    // A path of 5 bytes makes a request of 13: the words 4 and 5, then the path without a closing
    // zero.
    QByteArray request = word(kOpenPath) + word(static_cast<std::uint32_t>(path.size()));
    request.append(path.data(), static_cast<qsizetype>(path.size()));
    // A missing answer reads as 0, which differs from kSucceeded and so counts as a failure.
    return client.ask(request, kOpenAnswerMs) == kSucceeded;
}

bool SingleInstance::listen() {
    sockaddr_un address{};
    if (!socketAddress(socketName_, address))
        return false;
    serverFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (serverFd_ < 0)
        return false;
    // We hold the lock: a socket left by an instance that crashed is ours to replace. The
    // socket is made with no access for anyone else.
    ::unlink(address.sun_path);
    // The mask belongs to the whole process, so it is put back right after bind has made the file.
    const mode_t old = ::umask(0077);
    const bool bound =
        ::bind(serverFd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::umask(old);
    if (!bound || ::listen(serverFd_, 8) != 0) {
        ::close(serverFd_);
        // Back to -1, so that the destructor neither closes the descriptor again nor removes a
        // socket file.
        serverFd_ = -1;
        return false;
    }
    serverNotifier_ = std::make_unique<QSocketNotifier>(serverFd_, QSocketNotifier::Read);
    QObject::connect(serverNotifier_.get(), &QSocketNotifier::activated, serverNotifier_.get(),
                     [this] { acceptOne(); });
    return true;
}

void SingleInstance::acceptOne() {
    // Takes one client per activation; the notifier fires again while others are waiting.
    const int fd = ::accept4(serverFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    if (!sameUser(fd)) {
        ::close(fd);
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    // The pointer stays valid while connections_ grows, because the vector moves the owning
    // pointers and not the objects.
    Connection *raw = connection.get();
    QObject::connect(raw->notifier.get(), &QSocketNotifier::activated, raw->notifier.get(),
                     [this, raw] { serve(*raw); });
    connections_.push_back(std::move(connection));
}

void SingleInstance::drop(Connection &connection) {
    // Deleting the notifier inside its own signal is left to the event loop.
    connection.notifier->setEnabled(false);
    connection.notifier.release()->deleteLater();
    ::close(connection.fd);
    // This destroys the connection, so a caller must return without touching it again.
    std::erase_if(connections_, [&connection](const auto &c) { return c.get() == &connection; });
}

void SingleInstance::serve(Connection &connection) {
    // Opening a file may run an event loop (a message box): this connection is not read
    // again until its requests so far are answered.
    connection.notifier->setEnabled(false);
    char buf[4096];
    // Zero bytes mean the client has closed its end, which ends the connection like a real error;
    // an interrupted or empty read only goes on with what is buffered.
    const ssize_t n = ::recv(connection.fd, buf, sizeof buf, 0);
    if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
        drop(connection);
        return;
    }
    if (n > 0)
        connection.buffer.append(buf, n);
    // One read may hold several requests or part of one. Complete ones are answered in order, and
    // an incomplete one stays in the buffer for the next read.
    while (connection.buffer.size() >= 4) {
        const std::uint32_t request = wordAt(connection.buffer, 0);
        QByteArray payload;
        qsizetype used = 4;
        if (request == kOpenPath) {
            if (connection.buffer.size() < 8)
                break;
            const std::uint32_t length = wordAt(connection.buffer, 4);
            // The length is checked before its bytes are awaited, so a large count cannot make the
            // buffer grow. The connection is dropped because the start of the next request can no
            // longer be told.
            if (length == 0 || length > kMaxPathBytes) {
                const QByteArray refused = word(kFailed);
                ::send(connection.fd, refused.constData(), 4, MSG_NOSIGNAL);
                drop(connection);
                return;
            }
            if (connection.buffer.size() < 8 + static_cast<qsizetype>(length))
                break;
            payload = connection.buffer.mid(8, length);
            used = 8 + static_cast<qsizetype>(length);
        }
        // The request leaves the buffer before it is carried out; payload is a copy and stays
        // valid.
        connection.buffer.remove(0, used);
        const QByteArray reply = word(answer(request, payload));
        ::send(connection.fd, reply.constData(), 4, MSG_NOSIGNAL);
    }
    // Bytes that came in the meantime are still in the socket and activate the notifier again.
    connection.notifier->setEnabled(true);
}

std::uint32_t SingleInstance::answer(std::uint32_t request, const QByteArray &payload) {
    switch (request) {
    case kQueryIdentity:
        return kIdentity;
    case kQueryVersion:
        return kVersion;
    case kRaise:
        // Raising is reported as done even with no callback set, whereas opening fails without
        // one.
        if (raiseWindow)
            raiseWindow();
        return kSucceeded;
    case kOpenPath: {
        const std::string path = payload.toStdString();
        // Only a name of an existing regular file, without embedded zero bytes.
        if (std::memchr(path.data(), 0, path.size()) != nullptr || classifyPath(path) != kPathFile)
            return kFailed;
        return openPath && openPath(path) ? kSucceeded : kFailed;
    }
    default:
        return kFailed;
    }
}

namespace {

// Keeps the process's instance for as long as the application object lives.
class InstanceHolder : public QObject {
public:
    explicit InstanceHolder(QObject *parent) : QObject(parent) {}
    SingleInstance instance;
};

} // namespace

bool claimSingleInstance(const std::vector<std::string> &args,
                         std::function<bool(const std::string &)> open,
                         std::function<QWidget *()> window) {
    // The application object owns the holder and deletes it, which closes the socket and releases
    // the lock.
    auto *holder = new InstanceHolder(QCoreApplication::instance());
    holder->instance.openPath = std::move(open);
    holder->instance.raiseWindow = [window = std::move(window)] {
        // The window is asked for at each request, because the callback is set before a main
        // window has to exist.
        QWidget *main = window ? window() : nullptr;
        if (main == nullptr)
            return;
        // Only a minimised window is restored, so a maximised one keeps its size.
        if (main->isMinimized())
            main->showNormal();
        main->raise();
        main->activateWindow();
    };
    // Every result but 1 lets this start go on, including those where it runs without listening.
    return holder->instance.check(args) != 1;
}

} // namespace morvane
