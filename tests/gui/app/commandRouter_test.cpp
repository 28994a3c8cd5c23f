/*
 * Checks how a command id finds the object that runs it, with recording fakes as the targets. The
 * router asks a callback for its chain, view before frame, but tries a tool window from the
 * directory first for certain ids. A target's true result means that it took the command, not that
 * it ran it, so the tests compare route's result with each fake's list of runs.
 */
#include "gui/app/commandRouter_p.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace morvane {
namespace {

// A target that answers a set of ids, records what it ran and can run a command within one.
class FakeTarget : public CommandTarget {
public:
    // An id missing here is left to the next target, while a disabled one is still taken.
    // Assigning {} adds an enabled command.
    std::map<int, CommandState> commands;
    std::vector<int> ran;
    std::function<void(int)> during;

    bool runCommand(int id) override {
        const auto it = commands.find(id);
        if (it == commands.end())
            return false;
        if (it->second.enabled) {
            // Recorded before the hook runs, so an outer command would stand ahead of one started
            // within it.
            ran.push_back(id);
            if (during)
                during(id);
        }
        return true;
    }
    bool commandState(int id, CommandState &state) override {
        const auto it = commands.find(id);
        if (it == commands.end())
            return false;
        state = it->second;
        return true;
    }
};

class FakeToolWindows : public ToolWindowDirectory {
public:
    std::map<int, FakeTarget> windows;
    std::map<int, bool> visible;
    int focused = -1;

    CommandTarget *toolWindowTarget(int index, bool mustBeVisible) override {
        const auto it = windows.find(index);
        // visible[index] adds false for an index not yet set, so a window counts as hidden until a
        // test shows it.
        if (it == windows.end() || (mustBeVisible && !visible[index]))
            return nullptr;
        // The address stays good while a test adds further windows, because std::map does not move
        // its elements.
        return &it->second;
    }
    bool toolWindowHasFocus(int index) override { return index == focused; }
};

class CommandRouterTest : public ::testing::Test {
protected:
    FakeTarget view, frame;
    FakeToolWindows tools;
    // The null entry stands for an absent target: the router must step over it to reach the frame.
    // The router comes last because it is built from tools.
    CommandRouter router{[this] {
                             return std::vector<CommandTarget *>{&view, nullptr, &frame};
                         },
                         tools};
};

TEST_F(CommandRouterTest, TheFirstTargetWithTheCommandRunsIt) {
    view.commands[100] = {};
    frame.commands[100] = {};
    frame.commands[101] = {};
    EXPECT_TRUE(router.route(100));
    EXPECT_TRUE(router.route(101));
    EXPECT_FALSE(router.route(102));
    EXPECT_EQ(view.ran, std::vector<int>{100});
    EXPECT_EQ(frame.ran, std::vector<int>{101});
}

TEST_F(CommandRouterTest, ADisabledCommandIsTakenButNotRun) {
    view.commands[100] = {false, false};
    frame.commands[100] = {};
    EXPECT_TRUE(router.route(100));
    EXPECT_TRUE(view.ran.empty());
    EXPECT_TRUE(frame.ran.empty());
}

TEST_F(CommandRouterTest, ACommandWithinACommandIsDropped) {
    frame.commands[100] = {};
    frame.commands[101] = {};
    // Starts true, so only an inner route that really returned false can satisfy the check below.
    bool nested = true;
    frame.during = [&](int id) {
        if (id == 100)
            nested = router.route(101);
    };
    EXPECT_TRUE(router.route(100));
    EXPECT_FALSE(nested);
    EXPECT_EQ(frame.ran, std::vector<int>{100});
    // The guard must be lifted once the outer command returns, or the same 101 would be refused
    // again.
    EXPECT_FALSE(router.busy());
    EXPECT_TRUE(router.route(101));
}

TEST_F(CommandRouterTest, StatesComeFromTheFirstTargetAndUnknownCommandsAreDisabled) {
    view.commands[100] = {true, true};
    frame.commands[100] = {false, false};
    const CommandState s = router.state(100);
    EXPECT_TRUE(s.enabled);
    EXPECT_TRUE(s.checked);
    EXPECT_FALSE(router.state(200).enabled);
    // The window system's own commands stay as they are.
    EXPECT_TRUE(router.state(0xF060).enabled);
}

TEST_F(CommandRouterTest, ToolWindowCommandsGoToTheirWindowWhileItIsThere) {
    const int paletteSave = 32796, penToneOn = 33043, toneDuplicate = 32950;
    // The frame knows these two ids as well, so a command that misses its window shows up in
    // frame.ran.
    frame.commands[paletteSave] = {};
    frame.commands[penToneOn] = {};
    tools.windows[12].commands[paletteSave] = {};
    tools.windows[7].commands[penToneOn] = {};
    tools.windows[13].commands[toneDuplicate] = {};
    tools.windows[18].commands[toneDuplicate] = {};

    // A hidden palette window: the command goes along the chain.
    EXPECT_TRUE(router.route(paletteSave));
    EXPECT_EQ(frame.ran, std::vector<int>{paletteSave});
    tools.visible[12] = true;
    EXPECT_TRUE(router.route(paletteSave));
    EXPECT_EQ(tools.windows[12].ran, std::vector<int>{paletteSave});

    // The pen window takes its commands whether it is shown or not.
    EXPECT_TRUE(router.route(penToneOn));
    EXPECT_EQ(tools.windows[7].ran, std::vector<int>{penToneOn});

    // Tone-set commands go to the matiere set when it has the focus, else to the paper set.
    tools.visible[13] = tools.visible[18] = true;
    // No window has the focus yet (focused is -1), so 13 takes this one and 18 the next. One entry
    // in each list shows that neither command ran twice.
    EXPECT_TRUE(router.route(toneDuplicate));
    tools.focused = 18;
    EXPECT_TRUE(router.route(toneDuplicate));
    EXPECT_EQ(tools.windows[13].ran, std::vector<int>{toneDuplicate});
    EXPECT_EQ(tools.windows[18].ran, std::vector<int>{toneDuplicate});
}

} // namespace
} // namespace morvane
