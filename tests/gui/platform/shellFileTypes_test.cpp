// The desktop's file types: the MIME packages and the program's desktop entry written under
// the user's data folder, checked with the desktop's own tools where they are installed.
#include "gui/base/guiTestApp.h"
#include "gui/platform/shellFileTypes.h"
#include "support/tempDir.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace morvane {
namespace {

// findExecutable searches PATH and gives an empty string when the tool is absent, which lets a
// test leave out checks that depend on it.
bool hasTool(const char *name) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// The user's data and configuration folders in a temporary home, for this process and the
// tools it starts.
class ShellFileTypesTest : public ::testing::Test {
protected:
    // A variable that was not set is remembered as an empty string, which the XDG base directory
    // rules treat like an unset one.
    ShellFileTypesTest() {
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char *was = std::getenv(name);
            saved_.emplace_back(name, was ? was : "");
        }
        ::setenv("XDG_DATA_HOME", home.file("data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
        // Only the configuration folder is made here. The data folder is left to the registration,
        // and one test puts a plain file in its place.
        std::filesystem::create_directories(home.file("config"));
        registry = ShellRegistry::forCurrentUser();
        registry.dataHome = home.file("data");
        registry.programPath = "/opt/My Programs/morvane";
    }
    // The environment is put back before the members are destroyed, so the variables no longer
    // point into the temporary home when it goes.
    ~ShellFileTypesTest() override {
        for (const auto &[name, value] : saved_)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    // Returns what the tool printed; its exit status is dropped, so callers compare the output
    // alone.
    std::string run(const std::string &program, const std::vector<std::string> &args) {
        std::string out;
        registry.run(program, args, &out);
        return out;
    }

    QApplication &app_ = guiTestApp();
    TempDir home;
    ShellRegistry registry;

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

// A path with a space, a quote or a dollar sign is put in quotes. Inside them a quote or dollar
// gets two backslashes in the file: one from the quoting rule, doubled because string values in
// desktop entries escape the backslash themselves. A percent sign is doubled, since a single one
// would begin a field code such as %f.
TEST(DesktopExecPath, QuotesByTheRulesOfTheExecKey) {
    const std::pair<const char *, const char *> cases[] = {
        {"/usr/bin/morvane", "/usr/bin/morvane"},
        {"/opt/My Programs/morvane", "\"/opt/My Programs/morvane\""},
        {"/opt/a\"b/m", "\"/opt/a\\\\\"b/m\""},
        {"/opt/$HOME/m", "\"/opt/\\\\$HOME/m\""},
        {"/opt/100%/m", "/opt/100%%/m"},
    };
    for (const auto &[path, quoted] : cases)
        EXPECT_EQ(desktopExecPath(path), quoted) << path;
}

TEST_F(ShellFileTypesTest, BothTypesAreRegisteredForTheUserAndTheEntryIsValid) {
    ASSERT_TRUE(registerShellFileTypes(registry));
    const std::string entryPath = home.file("data/applications/morvane.desktop");
    const std::string entry = readFileBytes(entryPath);
    // The program path has a space and is quoted; %f stays outside the quotes so that the desktop
    // still replaces it with the file to open.
    EXPECT_NE(entry.find("Exec=\"/opt/My Programs/morvane\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=application/x-tolvek-pict;application/x-tolvek-script;\n"),
              std::string::npos)
        << entry;
    EXPECT_NE(readFileBytes(home.file("data/mime/packages/morvane-tolvek.pict.xml"))
                  .find("<glob pattern=\"*.mvp\"/>"),
              std::string::npos);
    // Registering again changes nothing.
    ASSERT_TRUE(registerShellFileType(registry, kPaperFileType));
    // Registering just one type again must leave the entry byte for byte the same, with both MIME
    // types still listed.
    EXPECT_EQ(readFileBytes(entryPath), entry);

    if (hasTool("desktop-file-validate")) {
        EXPECT_EQ(registry.run("desktop-file-validate", {entryPath}, nullptr), 0);
    }
    // globs2 is generated by update-mime-database from the package files, so finding the pattern
    // there shows that the registration refreshed the database.
    if (hasTool("update-mime-database")) {
        EXPECT_NE(
            readFileBytes(home.file("data/mime/globs2")).find("application/x-tolvek-script:*.mvs"),
            std::string::npos);
    }
    if (hasTool("xdg-mime")) {
        EXPECT_EQ(run("xdg-mime", {"query", "default", "application/x-tolvek-pict"}),
                  "morvane.desktop");
    }
}

TEST_F(ShellFileTypesTest, AnotherProgramThatOpensTheTypeKeepsIt) {
    if (!hasTool("xdg-mime"))
        GTEST_SKIP() << "xdg-mime is not installed";
    // The user's existing choice has to be in place before the registration runs, since the test
    // is about whether it survives.
    ASSERT_TRUE(
        writeFileBytes(home.file("config/mimeapps.list"),
                       "[Default Applications]\napplication/x-tolvek-pict=other.desktop\n"));
    // The desktop tools take a default only when its program is installed.
    std::filesystem::create_directories(home.file("data/applications"));
    ASSERT_TRUE(writeFileBytes(home.file("data/applications/other.desktop"),
                               "[Desktop Entry]\nType=Application\nName=Other\nExec=true %f\n"
                               "MimeType=application/x-tolvek-pict;\n"));
    ASSERT_TRUE(registerShellFileType(registry, kPaperFileType));
    EXPECT_EQ(run("xdg-mime", {"query", "default", "application/x-tolvek-pict"}), "other.desktop");
}

TEST_F(ShellFileTypesTest, AFolderThatCannotBeWrittenFailsTheRegistration) {
    // A plain file where the data folder belongs stops any folder being created below it, even for
    // a user whom permission bits would not stop.
    ASSERT_TRUE(writeFileBytes(home.file("data"), "a file, not a folder"));
    EXPECT_FALSE(registerShellFileTypes(registry));
}

} // namespace
} // namespace morvane
