#pragma once

#include "core/fileio/penMethodSetFiles.h"

#include <cstdint>
#include <string>

namespace morvane::test {

// The brush-set window's side with nobody there: settings are empty, every dialog is
// cancelled and nothing is shown.
class SilentPenMethodSetHost final : public PenMethodSetHost {
public:
    std::string startupSetPath() const override { return {}; }
    void setStartupSetPath(const std::string &) override {}
    bool askBeforeOverwrite() const override { return false; }
    std::string defaultSetPath() override { return {}; }
    std::string chooseFileToOpen(const char *, const std::string &) override { return {}; }
    std::string chooseFileToSave(const char *, const std::string &, const std::string &) override {
        return {};
    }
    std::string chooseIconFile(const char *, const std::string &) override { return {}; }
    void showStatus(const std::string &) override {}
    void beep() override {}
    std::int32_t iconSide() const override { return 32; }
};

} // namespace morvane::test
