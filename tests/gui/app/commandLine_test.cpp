/*
 * Runs tables of argument lists through two separate readings of the command line: parseSwitches
 * gathers the flags and parseShellCommand finds the file to open.
 */
#include "gui/app/commandLine_p.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// A switch counts only when the whole word matches: "-players" is too long, "-qui" too short,
// "player" has no mark and "--time" has one dash too many, so that row ends with count 0.
TEST(CommandLine, SwitchesAreWholeWordsInAnyCaseAfterDashOrSlash) {
    struct Case {
        std::vector<std::string> args;
        bool player, quit, time;
        int count;
    } cases[] = {
        {{"morvane", "-player", "/QUIT", "-Time"}, true, true, true, 3},
        {{"morvane", "/Player"}, true, false, false, 1},
        {{"morvane", "-players", "-qui", "player", "--time"}, false, false, false, 0},
        {{"player", "-quit"}, false, true, false, 1},
        {{"morvane"}, false, false, false, 0},
    };
    for (const Case &c : cases) {
        const Switches s = parseSwitches(c.args);
        EXPECT_EQ(s.player, c.player) << c.args.back();
        EXPECT_EQ(s.quit, c.quit) << c.args.back();
        EXPECT_EQ(s.time, c.time) << c.args.back();
        EXPECT_EQ(s.count, c.count) << c.args.back();
    }
}

// A leading slash alone does not make a switch, since "/tmp/pictures/a.png" is opened, yet a lone
// "/dde" opens nothing. After "a.mvs" is found, "b.png" is ignored.
TEST(CommandLine, TheFirstArgumentThatIsNoSwitchIsOpened) {
    struct Case {
        std::vector<std::string> args;
        ShellCommand::Kind kind;
        const char *file;
    } cases[] = {
        {{"morvane"}, ShellCommand::Nothing, ""},
        {{"morvane", "-player", "-quit"}, ShellCommand::Nothing, ""},
        {{"morvane", "-player", "a.mvs", "b.png"}, ShellCommand::Open, "a.mvs"},
        {{"morvane", "/tmp/pictures/a.png", "-time"}, ShellCommand::Open, "/tmp/pictures/a.png"},
        {{"morvane", "/dde"}, ShellCommand::Nothing, ""},
    };
    for (const Case &c : cases) {
        const ShellCommand command = parseShellCommand(c.args);
        EXPECT_EQ(command.kind, c.kind) << c.args.size();
        EXPECT_EQ(command.fileName, c.file);
    }
}

} // namespace
} // namespace morvane
