#include "gui/app/commandLine_p.h"

#include <QString>

namespace morvane {

namespace {

bool isSwitch(const std::string &arg) {
    return !arg.empty() && (arg[0] == '-' || arg[0] == '/');
}

// The whole rest of the argument, compared without regard to case (not only ASCII).
bool sameWord(const std::string &arg, const char *word) {
    return QString::fromUtf8(arg.data() + 1, static_cast<qsizetype>(arg.size() - 1))
               .compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

} // namespace

Switches parseSwitches(const std::vector<std::string> &args) {
    Switches s;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (!isSwitch(arg))
            continue;
        for (auto [word, flag] :
             {std::pair{"player", &s.player}, {"quit", &s.quit}, {"time", &s.time}}) {
            if (sameWord(arg, word)) {
                *flag = true;
                ++s.count;
            }
        }
    }
    return s;
}

// A path that starts with '/' is a file on this system, not a switch, when it names more than
// one path component; the program's switches and the shell's own are single words.
ShellCommand parseShellCommand(const std::vector<std::string> &args) {
    ShellCommand command;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string &arg = args[i];
        const bool absolutePath = arg.size() > 1 && arg[0] == '/' && arg.find('/', 1) != arg.npos;
        if (isSwitch(arg) && !absolutePath)
            continue;
        command.kind = ShellCommand::Open;
        command.fileName = arg;
        break;
    }
    return command;
}

} // namespace morvane
