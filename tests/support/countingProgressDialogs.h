#pragma once

#include "core/cmd/progressDialogs.h"

#include <memory>
#include <string>
#include <vector>

namespace morvane {

// Progress dialogs that keep the title of each dialog opened and count the steps all of them
// were told. Installed for the commands while the object lives.
struct CountingProgressDialogs : ProgressDialogs {
    std::vector<std::string> titles;
    int steps = 0;

    CountingProgressDialogs() { setProgressDialogs(this); }
    ~CountingProgressDialogs() override { setProgressDialogs(nullptr); }
    CountingProgressDialogs(const CountingProgressDialogs &) = delete;
    CountingProgressDialogs &operator=(const CountingProgressDialogs &) = delete;

    std::unique_ptr<ProgressSink> open(const std::string &title) override {
        titles.push_back(title);
        return std::make_unique<Dialog>(steps);
    }

private:
    struct Dialog : ProgressSink {
        int &steps;
        explicit Dialog(int &s) : steps(s) {}
        void setText(const std::string &) override {}
        void step() override { ++steps; }
    };
};

} // namespace morvane
