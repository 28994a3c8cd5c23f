// Two processes: this test program starts itself again as the second instance (the child test
// below, which only runs when the parent asks for it through the environment).
#include "gui/app/singleInstance_p.h"

#include "gui/base/guiTestApp.h"
#include "support/tempDir.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace morvane {
namespace {

constexpr const char *kNameVar = "MORVANE_TEST_INSTANCE";
constexpr const char *kCtrlVar = "MORVANE_TEST_CTRL";
constexpr const char *kExpectVar = "MORVANE_TEST_EXPECT";

// The second start: checks with the parent's lock name and the path given, and passes when the
// check answers what the parent expects.
TEST(SingleInstanceChild, ChecksAgainstTheRunningInstance) {
    const char *name = std::getenv(kNameVar);
    if (name == nullptr)
        GTEST_SKIP() << "run by SingleInstanceTest as its second process";
    guiTestApp();
    SingleInstance second(name);
    second.ctrlHeld = [] { return std::getenv(kCtrlVar) != nullptr; };
    std::vector<std::string> args{"morvane"};
    if (const char *path = std::getenv("MORVANE_TEST_PATH"))
        args.emplace_back(path);
    EXPECT_EQ(second.check(args), std::atoi(std::getenv(kExpectVar)));
}

class SingleInstanceTest : public ::testing::Test {
protected:
    // Cases of one suite share a process: each fixture takes a name of its own, so a lock
    // an earlier case left behind cannot answer for this one.
    SingleInstanceTest() : name(uniqueName()), first(name) {
        guiTestApp();
        first.ctrlHeld = [] { return false; };
        first.openPath = [this](const std::string &path) {
            opened.push_back(path);
            return true;
        };
        first.raiseWindow = [this] { ++raised; };
    }
    static std::string uniqueName() {
        static int fixtures = 0;
        return "test instance " + std::to_string(getpid()) + "-" + std::to_string(++fixtures);
    }
    // Runs the child test in a second process while this one serves; its exit code.
    // setting: variables of the second start's environment that differ from this one's.
    int runSecond(const std::string &path, bool ctrl, int expect,
                  const std::vector<std::pair<QString, QString>> &setting = {}) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto &[variable, value] : setting)
            env.insert(variable, value);
        env.insert(kNameVar, QString::fromStdString(name));
        env.insert(kExpectVar, QString::number(expect));
        if (ctrl)
            env.insert(kCtrlVar, QStringLiteral("1"));
        if (!path.empty())
            env.insert(QStringLiteral("MORVANE_TEST_PATH"), QString::fromStdString(path));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QEventLoop loop;
        QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        child.start(QStringLiteral("/proc/self/exe"),
                    {QStringLiteral("--gtest_filter=SingleInstanceChild.*")});
        loop.exec();
        return child.state() == QProcess::NotRunning ? child.exitCode() : -1;
    }
    // Sends raw bytes and returns the four-byte answer, 0 when none came; this process serves
    // the request meanwhile.
    std::uint32_t rawRequest(const QByteArray &bytes) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = first.socketName().toUtf8();
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        std::uint32_t answer = 0;
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            ::send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) ==
                bytes.size()) {
            std::uint8_t got[4];
            std::size_t have = 0;
            for (int i = 0; i < 500 && have < 4; ++i) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 5) > 0) {
                    const ssize_t n = ::recv(fd, got + have, 4 - have, 0);
                    if (n <= 0)
                        break;
                    have += std::size_t(n);
                }
            }
            if (have == 4)
                answer = std::uint32_t(got[0]) | std::uint32_t(got[1]) << 8 |
                         std::uint32_t(got[2]) << 16 | std::uint32_t(got[3]) << 24;
        }
        ::close(fd);
        return answer;
    }
    static QByteArray word(std::uint32_t v) {
        return QByteArray(reinterpret_cast<const char *>(&v), 4);
    }

    std::string name;
    SingleInstance first;
    std::vector<std::string> opened;
    int raised = 0;
    TempDir dir;
};

TEST_F(SingleInstanceTest, ASecondStartHandsOverItsFileAndEnds) {
    ASSERT_EQ(first.check({"morvane"}), 0);
    const std::string path = dir.file("原稿 第1話.mvp");
    ASSERT_TRUE(writeFileBytes(path, "paper"));
    EXPECT_EQ(runSecond(path, false, 1), 0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], path);
    EXPECT_EQ(raised, 1);
    // Without a path, or with one that is no file, the window only comes to the front.
    EXPECT_EQ(runSecond("", false, 1), 0);
    EXPECT_EQ(runSecond(dir.file("missing.mvp"), false, 1), 0);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(raised, 3);
    // With Ctrl held the second one runs on.
    EXPECT_EQ(runSecond(path, true, -3), 0);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(SingleInstanceTest, TheReceiverRefusesWhatIsNoFile) {
    ASSERT_EQ(first.check({"morvane"}), 0);
    EXPECT_EQ(rawRequest(word(SingleInstance::kQueryIdentity)), SingleInstance::kIdentity);
    EXPECT_EQ(rawRequest(word(SingleInstance::kQueryVersion)), SingleInstance::kVersion);
    EXPECT_EQ(rawRequest(word(99)), SingleInstance::kFailed);
    const QByteArray folder = QByteArray::fromStdString(dir.path());
    EXPECT_EQ(
        rawRequest(word(SingleInstance::kOpenPath) + word(std::uint32_t(folder.size())) + folder),
        SingleInstance::kFailed);
    EXPECT_EQ(rawRequest(word(SingleInstance::kOpenPath) + word(100000)), SingleInstance::kFailed);
    const std::string path = dir.file("a.png");
    ASSERT_TRUE(writeFileBytes(path, "x"));
    QByteArray withZero = QByteArray::fromStdString(path);
    withZero.insert(3, '\0');
    EXPECT_EQ(rawRequest(word(SingleInstance::kOpenPath) + word(std::uint32_t(withZero.size())) +
                         withZero),
              SingleInstance::kFailed);
    EXPECT_TRUE(opened.empty());
    // The answer tells whether the open succeeded.
    const QByteArray good = QByteArray::fromStdString(path);
    const QByteArray open =
        word(SingleInstance::kOpenPath) + word(std::uint32_t(good.size())) + good;
    EXPECT_EQ(rawRequest(open), SingleInstance::kSucceeded);
    first.openPath = [](const std::string &) { return false; };
    EXPECT_EQ(rawRequest(open), SingleInstance::kFailed);
    EXPECT_EQ(SingleInstance::queryIdentity(dir.file("nobody.sock").c_str()), 0u);
}

// One program per desktop session: a start on another display, or with another settings
// folder, runs a program of its own; a start on another screen of the same display is the same
// session and hands over.
TEST_F(SingleInstanceTest, EachDesktopSessionHasItsOwnProgram) {
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":5.0");
    SingleInstance session(name);
    session.ctrlHeld = [] { return false; };
    session.raiseWindow = [this] { ++raised; };
    ASSERT_EQ(session.check({"morvane"}), 0);
    const QString otherSettings = QString::fromStdString(dir.file("other settings"));
    const struct {
        const char *what;
        std::vector<std::pair<QString, QString>> setting;
        int expect;
    } cases[] = {
        {"another screen of the display", {{"DISPLAY", ":5.1"}}, 1},
        {"another display", {{"DISPLAY", ":6.0"}}, 0},
        {"another settings folder", {{"DISPLAY", ":5.0"}, {"XDG_CONFIG_HOME", otherSettings}}, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(runSecond("", false, c.expect, c.setting), 0) << c.what;
    EXPECT_EQ(raised, 1);
    if (display.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
}

} // namespace
} // namespace morvane
