/*
 * Runs a check under a user ID that file permissions apply to. Without superuser rights the check
 * is called directly; otherwise a forked child changes the owner of the files, drops its rights
 * and runs the check, while the parent keeps its own rights. The child's text returns through a
 * pipe, and its exit status tells whether it got to the end.
 */
#include "support/unprivileged.h"

#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morvane {

namespace {

constexpr uid_t kNobodyFallback = 65534;

// Gives every path and what lies under it to the user; false when any of it stays the
// superuser's.
bool handOverTo(const std::vector<std::string> &paths, uid_t uid, gid_t gid) {
    namespace fs = std::filesystem;
    for (const std::string &path : paths) {
        // lchown changes a symbolic link itself, not the file it points to.
        if (::lchown(path.c_str(), uid, gid) != 0)
            return false;
        std::error_code error;
        if (!fs::is_directory(path, error))
            continue;
        // A failed step sets error and ends the loop, so error has to be looked at again
        // afterwards to tell a failure from a finished walk.
        for (auto it = fs::recursive_directory_iterator(path, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error))
            if (::lchown(it->path().c_str(), uid, gid) != 0)
                return false;
        if (error)
            return false;
    }
    return true;
}

// Never returns: the check's text goes down the pipe.
[[noreturn]] void runChild(int out, const std::vector<std::string> &handOver,
                           const std::function<std::string()> &check) {
    std::string result;
    const passwd *nobody = ::getpwnam("nobody");
    const uid_t uid = nobody != nullptr ? nobody->pw_uid : kNobodyFallback;
    const gid_t gid = nobody != nullptr ? nobody->pw_gid : kNobodyFallback;
    // The order matters: changing owners, clearing the groups and setting the group all need
    // superuser rights, which setuid gives up, so setuid comes last.
    if (!handOverTo(handOver, uid, gid))
        result = "cannot hand the files over to the unprivileged user";
    else if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 ||
             ::geteuid() == 0)
        result = "cannot become the unprivileged user";
    else
        result = check();
    std::size_t written = 0;
    // write may accept only part of the text, so the loop continues from the first unsent byte.
    while (written < result.size()) {
        const ssize_t n = ::write(out, result.data() + written, result.size() - written);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    ::close(out);
    // No exit handlers: they belong to the parent's test run.
    ::_exit(0);
}

} // namespace

std::string checkAsUnprivileged(const std::vector<std::string> &handOver,
                                const std::function<std::string()> &check) {
    if (::geteuid() != 0)
        return check();
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "no pipe to the child";
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return "cannot fork";
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        runChild(pipeEnds[1], handOver, check);
    }
    ::close(pipeEnds[1]);
    // Read until the end before waiting: a child with more text than the pipe holds would block in
    // write while the parent waited for it. The end arrives only once the parent's own write end
    // is closed too.
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            break;
        result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    // A child killed by a signal fails WIFEXITED; whatever text it had sent is added to the
    // message.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the unprivileged child did not end normally" +
               (result.empty() ? "" : ": " + result);
    return result;
}

} // namespace morvane
