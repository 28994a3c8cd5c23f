/*
 * Covers the ini file class and the extended profile built on it. IniFile is loaded, changed and
 * saved on its own, with whole files compared; the ExtProfile tests write a file where
 * locateFile() points, load it and compare the fields, and some save it and read the result
 * through IniFile. Loading clamps values and converts those of old versions, and saving marks the
 * file with the running version so that the conversion is not repeated.
 */
#include "core/base/pathUtil.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/settings/iniFile_p.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(IniFile, WritingValuesKeepsEveryOtherLine) {
    TempDir dir;
    const std::string path = dir.file("a.ini");
    writeFileBytes(path, "; comment\r\n[Config]\r\nPaperMaxW = 5000 \r\nunknown=x\r\n\r\n"
                         "[view]\r\nopenAutoZoom=1\r\n");
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    EXPECT_EQ(ini.value("config", "papermaxw"), "5000");
    EXPECT_EQ(ini.intValue("config", "paperMaxW", 1), 5000);
    EXPECT_EQ(ini.intValue("config", "missing", 7), 7);
    // A key that is there but holds no number reads as 0; the fallback 7 is for a missing key.
    EXPECT_EQ(ini.intValue("config", "unknown", 7), 0);
    EXPECT_FALSE(ini.value("view", "unknown"));

    ini.setValue("config", "paperMaxW", "6000");
    ini.setValue("config", "paperMaxH", "7000");
    ini.setValue("brush", "brushRadiusMax", "800");
    ASSERT_TRUE(ini.save(path));
    // A changed key stays on its line and takes the caller's spelling. A new key goes after its
    // section's last entry, before the blank line, and a new section goes to the end. Line ends
    // become plain \n.
    EXPECT_EQ(readFileBytes(path), "; comment\n[Config]\npaperMaxW=6000\nunknown=x\n"
                                   "paperMaxH=7000\n\n[view]\nopenAutoZoom=1\n"
                                   "[brush]\nbrushRadiusMax=800\n");
    EXPECT_FALSE(IniFile().load(dir.file("none.ini")));
}

class ExtProfileTest : public ::testing::Test {
protected:
    // ext is built on profile, which is therefore declared before it. prfPath must be set before
    // locateFile(), which derives ext.path from it.
    ExtProfileTest() : ext(profile) {
        profile.prfPath = dir.path();
        ext.locateFile();
    }
    void write(std::string_view text) { writeFileBytes(ext.path, text); }

    RecordingMessageSink::Installed sink;
    TempDir dir;
    AppProfile profile;
    ExtProfile ext;
};

TEST_F(ExtProfileTest, ValuesAreClampedWhenRead) {
    write("[config]\npaperMaxW=3000\n[view]\ntransformDragPrev=9\n"
          "[brush]\ntabletPrsMapMin=900\ntabletPrsMapMax=500\nbrushRadiusMax=50\n"
          "mouseAdjustX=-99\nlayerBtnPermutation=(1,2)\n[tool]\nlayerBtnPermutation=(1,2)\n");
    ASSERT_TRUE(ext.load());
    EXPECT_EQ(ext.paperMaxW, 4000);
    EXPECT_EQ(ext.paperMaxH, 12000);
    EXPECT_EQ(ext.transformDragPrev, 2);
    // The lower end stops at 768 and the upper end is kept at least 128 above it, so 900 and 500
    // become 768 and 768 + 128 = 896. Below, 100 and 150 become 100 and 228 by the same rule.
    EXPECT_EQ(ext.tabletPrsMapMin, 768);
    EXPECT_EQ(ext.tabletPrsMapMax, 896);
    EXPECT_EQ(ext.brushRadiusMax, 200);
    EXPECT_EQ(ext.mouseAdjustX, -20);
    EXPECT_EQ(ext.layerBtnPermutation, "(1,2)");

    struct Case {
        const char *text;
        int min, max;
    } cases[] = {{"tabletPrsMapMin=100\ntabletPrsMapMax=150", 100, 228},
                 {"tabletPrsMapMin=0\ntabletPrsMapMax=2000", 0, 1024},
                 {"tabletPrsMapMin=-5\ntabletPrsMapMax=1024", 0, 1024}};
    for (const Case &c : cases) {
        write(std::string("[brush]\n") + c.text + "\n");
        ASSERT_TRUE(ext.load());
        EXPECT_EQ(ext.tabletPrsMapMin, c.min) << c.text;
        EXPECT_EQ(ext.tabletPrsMapMax, c.max) << c.text;
    }
}

TEST_F(ExtProfileTest, OldCorrectionsAreConvertedOnceAndLaterVersionsKeepTheirMark) {
    write("[config]\nappVersion=0.9.60\nmaxVersion=0.9.60\n"
          "[brush]\nmouseAdjustX=5\ntabletAdjustX=3\ntabletAdjustRevX=2\n"
          "brushGhostIgnorePeriod=50\n");
    ASSERT_TRUE(ext.load());
    // Converting an old file turns the sign of the mouse correction and adds the two tablet
    // values: 3 + 2 = 5.
    EXPECT_EQ(ext.mouseAdjustX, -5);
    EXPECT_EQ(ext.tabletAdjustRevX, 5);
    EXPECT_EQ(ext.brushGhostIgnorePeriod, 40);
    ASSERT_TRUE(ext.save());
    IniFile saved;
    ASSERT_TRUE(saved.load(ext.path));
    EXPECT_EQ(saved.value("config", "maxVersion"), "1.6.1");
    EXPECT_EQ(saved.value("config", "appVersion"), "1.6.1");
    EXPECT_FALSE(saved.value("config", "fileVersion"));
    EXPECT_EQ(saved.value("config", "saveTime")->size(), 19u);

    // Reads what was just saved. Were the conversion to run again, mouseAdjustX would turn back to
    // 5.
    ExtProfile again(profile);
    again.locateFile();
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.mouseAdjustX, -5);
    EXPECT_EQ(again.tabletAdjustRevX, 5);

    // maxVersion is raised but never lowered: 0.9.60 became 1.6.1 above, while 2.0.0 stays.
    write("[config]\nmaxVersion=2.0.0\n");
    ASSERT_TRUE(again.load());
    ASSERT_TRUE(again.save());
    ASSERT_TRUE(saved.load(ext.path));
    EXPECT_EQ(saved.value("config", "maxVersion"), "2.0.0");
}

TEST_F(ExtProfileTest, VersionsPackTheLowByteOfEachPart) {
    // 300 does not fit a byte and keeps its low eight bits: 300 - 256 = 44. Text without three
    // parts gives 0.
    EXPECT_EQ(packVersion("1.300.2"), (1 << 16) | (44 << 8) | 2);
    EXPECT_EQ(packVersion("1.6.1"), 0x010601);
    EXPECT_EQ(packVersion("1.6"), 0);
    EXPECT_EQ(packVersion(""), 0);
}

TEST_F(ExtProfileTest, AMissingFileIsNeitherReadNorCreated) {
    EXPECT_FALSE(ext.load());
    EXPECT_FALSE(ext.save());
    // save() has not made the file either, and the fields keep their defaults.
    EXPECT_EQ(readFileBytes(ext.path), "");
    EXPECT_EQ(ext.paperMaxW, 12000);
    EXPECT_EQ(ext.brushRadiusMax, 500);
    EXPECT_NE(sink.joined(RecordingMessageSink::Kind::Trace).find("-ExtProfile::load: no file."),
              std::string::npos);
}

TEST_F(ExtProfileTest, ANewerTemplateReplacesTheProfileFile) {
    TempDir program;
    write("[config]\nfileVersion=1.0.0\npaperMaxW=5000\n");
    ASSERT_TRUE(ext.load());
    // An equal version is not newer, so the first call leaves the file alone; 1.0.1 then replaces
    // it whole, and the stored paperMaxW goes with it.
    writeFileBytes(joinPath(program.path(), "extend64.ini"), "[config]\nfileVersion=1.0.0\n");
    EXPECT_FALSE(ext.updateFromNewer(program.path()));
    writeFileBytes(joinPath(program.path(), "extend64.ini"), "[config]\nfileVersion=1.0.1\n");
    // A file beside it named like a temporary copy of it is someone else's.
    ASSERT_TRUE(writeFileBytes(ext.path + ".part", "not ours"));
    EXPECT_TRUE(ext.updateFromNewer(program.path()));
    EXPECT_EQ(readFileBytes(ext.path), "[config]\nfileVersion=1.0.1\n");
    EXPECT_EQ(readFileBytes(ext.path + ".part"), "not ours");
    // The running values stay until the next start.
    EXPECT_EQ(ext.paperMaxW, 5000);
}

} // namespace
} // namespace morvane
