#pragma once

#include <initializer_list>
#include <vector>

namespace morvane {

// What a command's update rule says of its menu item, tool-bar button or key now.
struct CommandState {
    bool enabled = true;
    bool checked = false;
};

// A receiver of menu, tool-bar and key commands, by the command ids the menus carry. The frame
// asks its targets in turn (active view, document, child frame, main frame, application), and
// the first that has the id in its table answers.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Runs the command when the target has it; false when it does not, so the next target is
    // asked. A command whose rule says disabled is taken and does nothing: keys and scripts
    // reach handlers whatever a menu shows.
    virtual bool runCommand(int id) = 0;
    // The command's state when the target has it; false when it does not.
    virtual bool commandState(int id, CommandState &state) = 0;
};

// The commands of one target class: id ranges with the member that runs them and the rule
// that enables and checks them (none: always enabled, unchecked).
template <typename T> class CommandTable {
public:
    using Handler = void (T::*)(int id);
    using Rule = void (T::*)(int id, CommandState &state);
    struct Entry {
        int first;
        int last;
        Handler handler;
        Rule rule = nullptr;
    };

    CommandTable(std::initializer_list<Entry> entries) : entries_(entries) {}

    bool run(T &target, int id) const {
        const Entry *entry = find(id);
        if (!entry)
            return false;
        CommandState state;
        if (entry->rule)
            (target.*entry->rule)(id, state);
        if (state.enabled)
            (target.*entry->handler)(id);
        return true;
    }

    bool state(T &target, int id, CommandState &state) const {
        const Entry *entry = find(id);
        if (!entry)
            return false;
        state = CommandState{};
        if (entry->rule)
            (target.*entry->rule)(id, state);
        return true;
    }

private:
    const Entry *find(int id) const {
        for (const Entry &e : entries_)
            if (id >= e.first && id <= e.last)
                return &e;
        return nullptr;
    }

    std::vector<Entry> entries_;
};

} // namespace morvane
