#pragma once

// A home folder of a test's own, for tests that start the program.
#include "support/tempDir.h"

#include <QSettings>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane {

// HOME and XDG_CONFIG_HOME point into a fresh temporary folder (with its Documents folder), and
// so do the settings' user folders, which Qt reads from the environment only once per process:
// without it a second test would write its settings into the first one's folder, removed by
// then, and leave it behind. Everything goes back when the object goes, and the folder is
// removed: the program's settings objects must be gone (written) before, so declare it before
// them.
class TestHome {
public:
    TestHome() {
        for (const char *name : {"HOME", "XDG_CONFIG_HOME"}) {
            const char *was = std::getenv(name);
            saved_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
        }
        ::setenv("HOME", dir_.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dir_.file(".config").c_str(), 1);
        settingsFolder(dir_.file(".config"));
        std::filesystem::create_directories(dir_.file("Documents"));
    }
    ~TestHome() {
        for (const auto &[name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        const char *config = std::getenv("XDG_CONFIG_HOME");
        const char *home = std::getenv("HOME");
        settingsFolder(config && *config ? std::string(config)
                                         : std::string(home ? home : "") + "/.config");
    }
    TestHome(const TestHome &) = delete;
    TestHome &operator=(const TestHome &) = delete;

    const std::string &path() const { return dir_.path(); }
    std::string file(std::string_view name) const { return dir_.file(name); }

private:
    // Ours are INI files; Qt's own (the file dialogs' state) are in the native form.
    static void settingsFolder(const std::string &folder) {
        for (const QSettings::Format format : {QSettings::IniFormat, QSettings::NativeFormat})
            QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(folder));
    }

    TempDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace morvane
