/*
 * Checks what SystemInfo gathers while it is constructed, such as program paths, system name, temp
 * folder and display mode, and how it reads and writes floats through a ProfileStore. TestSettings
 * supplies the overridden parts and counts saves, while MapStore keeps the stored text in memory
 * where a test can plant or inspect it. The display query, the profile store and the environment
 * are shared by the whole process, so a test sets them before the object or call that reads them
 * and resets them afterwards.
 */
#include "core/base/profileStore.h"
#include "core/base/systemInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

namespace morvane {
namespace {

namespace fs = std::filesystem;

class MapStore : public ProfileStore {
public:
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def) override {
        // A value is filed under section and key joined by a slash, the form the float tests use
        // to reach into the map.
        const auto it = values.find(std::string(section) + "/" + std::string(key));
        return it == values.end() ? std::string(def) : it->second;
    }
    bool writeString(std::string_view section, std::string_view key,
                     std::string_view value) override {
        values[std::string(section) + "/" + std::string(key)] = value;
        return true;
    }
    std::map<std::string, std::string> values;
};

class TestSettings : public SystemInfo {
public:
    void save() override { ++saves; }
    void load() override {}
    std::string sectionName(int index) const override { return index == 0 ? "config" : "?"; }
    std::string keyName(int section, int key) const override {
        // Only section 0, key 3 has a real name, so getFloat(3, ...) and setFloat(3, ...) end at
        // config/zoomStep.
        return section == 0 && key == 3 ? "zoomStep" : "?";
    }
    int saves = 0;
};

// Sets an environment variable for one test and puts the old value back.
class EnvGuard {
public:
    EnvGuard(const char *name, const char *value) : name_(name) {
        if (const char *old = std::getenv(name))
            old_ = old, had_ = true;
        ::setenv(name, value, 1);
    }
    ~EnvGuard() { had_ ? (void)::setenv(name_, old_.c_str(), 1) : (void)::unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the guard. The old value is copied
    // because setenv may replace the text getenv returned.
    const char *name_;
    std::string old_;
    bool had_ = false;
};

TEST(SystemInfo, CollectsProgramAndSystemFacts) {
    const auto before = std::time(nullptr);
    TestSettings s;
    const auto after = std::time(nullptr);
    EXPECT_EQ(s.autoSave, 1);
    EXPECT_EQ(s.osKind, 10);
    EXPECT_EQ(s.versionInfo.sysName, "Linux");
    EXPECT_FALSE(s.versionInfo.release.empty());
    EXPECT_GE(s.startTime, before);
    EXPECT_LE(s.startTime, after);
    EXPECT_EQ(s.modulePath, fs::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(s.moduleFolder, fs::path(s.modulePath).parent_path().string());
    EXPECT_EQ(s.moduleTitle, "test_core_base");
}

TEST(SystemInfo, TempFolderDropsTrailingSeparatorAndFallsBackToProgramFolder) {
    const std::string dir = fs::temp_directory_path().string();
    {
        EnvGuard tmp("TMPDIR", (dir + "/").c_str());
        EXPECT_EQ(TestSettings().tempFolder, dir);
    }
    {
        EnvGuard tmp("TMPDIR", "/proc/self/exe"); // not a folder
        TestSettings s;
        EXPECT_EQ(s.tempFolder, s.moduleFolder);
    }
}

TEST(SystemInfo, DisplayModeComesFromTheInstalledQuery) {
    setDisplayModeQuery([](DisplayMode &m) {
        m = {1920, 1080, 32, 60};
        return true;
    });
    // Construction runs the query and records its result, so the mode can still be read after the
    // query is removed.
    TestSettings s;
    setDisplayModeQuery(nullptr);
    EXPECT_EQ(currentDisplayMode().width, 1920);
    EXPECT_EQ(currentDisplayMode().height, 1080);
    EXPECT_EQ(currentDisplayMode().bitsPerPixel, 32);
    EXPECT_EQ(currentDisplayMode().frequency, 60);
    setDisplayModeQuery([](DisplayMode &m) {
        m.width = 1;
        return false; // a failed query keeps the record
    });
    // The failed query has already set its argument's width to 1, yet the record must still read
    // 1920.
    TestSettings again;
    setDisplayModeQuery(nullptr);
    EXPECT_EQ(currentDisplayMode().width, 1920);
}

TEST(SystemInfo, SaveIfEnabledFollowsAutoSave) {
    TestSettings s;
    s.saveIfEnabled();
    s.autoSave = 0;
    s.saveIfEnabled();
    EXPECT_EQ(s.saves, 1);
}

class SystemInfoFloat : public ::testing::Test {
protected:
    // The settings member is built before SetUp runs, so the store has to be looked up when a
    // float is read or written, not when the object is constructed.
    void SetUp() override { setAppProfileStore(&store); }
    void TearDown() override { setAppProfileStore(nullptr); }
    MapStore store;
    TestSettings settings;
};

TEST_F(SystemInfoFloat, ReadsStoredTextOrDefault) {
    const struct {
        const char *text; // null: no value stored
        float expected;
    } cases[] = {
        {nullptr, -1.0f}, {"", -1.0f},      {"1.5", 1.5f},   {" 2.25", 2.25f},
        {"+4", 4.0f},     {"3.5xyz", 3.5f}, {"abc", -1.0f},  {"-0.75", -0.75f},
        {"nan", -1.0f},   {"inf", -1.0f},   {"1e40", -1.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(missing)");
        store.values.clear();
        if (c.text)
            store.values["config/zoomStep"] = c.text;
        // Exact comparison works because expected numbers such as 2.25 and -0.75 have exact binary
        // forms. 1e40 is beyond the range of a float and gives the default.
        EXPECT_EQ(settings.getFloat(3, -1.0f), c.expected);
    }
}

TEST_F(SystemInfoFloat, WritesFixedSixDecimalsThatReadBack) {
    settings.setFloat(3, 0.125f);
    EXPECT_EQ(store.values["config/zoomStep"], "0.125000");
    settings.setFloat(3, -12.5f);
    EXPECT_EQ(store.values["config/zoomStep"], "-12.500000");
    EXPECT_EQ(settings.getFloat(3, 0.0f), -12.5f);
}

TEST(SystemInfo, FloatsWithoutStoreUseDefault) {
    TestSettings s;
    // With no store the 2.0 has nowhere to go, so the read returns its own default, 7.
    s.setFloat(3, 2.0f);
    EXPECT_EQ(s.getFloat(3, 7.0f), 7.0f);
}

TEST(SystemInfo, CpuClockIsAPlausibleRate) {
    const double hz = measureCpuClock(20);
    EXPECT_GT(hz, 1e8);
    EXPECT_LT(hz, 1e11);
}

} // namespace
} // namespace morvane
