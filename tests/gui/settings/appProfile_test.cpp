/*
 * Runs AppProfile against a real settings store and real folders in temporary places. Most tests
 * follow one path: put() writes raw text into the store, loaded() builds a profile that reads it,
 * and the fields are compared with what was stored. The store outlives the profiles of a test, so
 * a second loaded() stands for the next program start and sees what an earlier profile wrote with
 * save(). File tests put templates into the program folder before loading and compare bytes
 * afterwards. Warnings are looked up in the installed message sink.
 */
#include "core/base/pathUtil.h"
#include "gui/base/testHome.h"
#include "gui/settings/appProfile.h"
#include "platform/accessCheck.h"
#include "platform/qt/settingsStore.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane {
namespace {

namespace fs = std::filesystem;
using Kind = RecordingMessageSink::Kind;

// A profile over a settings file of its own, with the documents folder and the program
// folder in a temporary folder.
class AppProfileTest : public ::testing::Test {
protected:
    // The access check is filled here because loaded() hands its address to the profile, and
    // load() already judges folders.
    AppProfileTest() {
        access.load();
        access.setUserName("tester");
    }

    // Each call is one program start over the same store. programFolder has to be set before
    // load(), since the default files are copied from there while loading. Changes an earlier
    // profile did not save() are not seen by the new one.
    std::unique_ptr<AppProfile> loaded() {
        auto p = std::make_unique<AppProfile>(&store, &access);
        p->programFolder = program.path();
        p->load();
        return p;
    }
    // Values go in as text, numbers too, so a test can also store something that is no number,
    // such as "wide" for a paper width.
    void put(const char *section, const char *key, const char *value) {
        store.writeString(section, key, value);
    }
    // docs() is the default user folder and docs("profile") a path below it. An empty name returns
    // the folder itself instead of joining nothing to it.
    std::string docs(std::string_view name = {}) const {
        const std::string base = joinPath(home.file("Documents"), "Morvane");
        return name.empty() ? base : joinPath(base, name);
    }

    // Members are built in this order and destroyed in reverse. The sink comes first so it is
    // already installed while the others are built, and home must precede store, whose initializer
    // asks it for the path of settings.ini.
    RecordingMessageSink::Installed sink;
    TestHome home;
    TempDir program;
    SettingsStore store{home.file("settings.ini")};
    FileAccessCheck access;
};

TEST_F(AppProfileTest, AFirstStartTakesEveryDefaultAndRunsEveryMigration) {
    auto p = loaded();
    EXPECT_EQ(p->userPath, docs());
    EXPECT_EQ(p->prfPath, docs("profile"));
    EXPECT_TRUE(fs::is_directory(p->prfPath));
    EXPECT_EQ(p->imageLoadPath, docs());
    EXPECT_EQ(p->tonePath, docs());
    EXPECT_EQ(p->typeAntiAliasHQ, 2);
    // This default depends on the machine, so the expectation is computed from the profile's own
    // cpuLevel instead of being a constant.
    EXPECT_EQ(p->useAntiAliasHQ, p->cpuLevel >= 3);
    EXPECT_EQ(p->guidelineColor, 0xFF0000u);
    EXPECT_EQ(p->guidelineOpaque, 50);
    EXPECT_EQ(p->customColors[3], 0xFFFFFFu);
    EXPECT_EQ(p->customColors[15], 0x606060u);
    EXPECT_EQ(p->toolBtnIndex[1], 1);
    EXPECT_EQ(p->toolBtnIndex[0], 0);
    EXPECT_EQ(p->toolOptions.strokeType, 2);
    EXPECT_TRUE(p->toolOptions.moveAutoSel);
    EXPECT_EQ(p->newPaper.width, 640.0f);
    EXPECT_EQ(p->strokePresets[0].params.type, 254);
    EXPECT_EQ(p->appVer, 3);
    p->save();
    // 0x703 is bits 0, 1, 8, 9 and 10. The two low bits are set although the program folder is
    // empty here, so finding no templates does not leave them open for the next start.
    EXPECT_EQ(store.readInt("config", "prfFlags", 0), 0x703);
    EXPECT_EQ(store.readString("config", "appPath", ""), program.path());
    // The fallback "none" coming back shows that the key was not written at all: a disabled preset
    // saves just its switch. The fallback 9 on the next line shows in turn that the switch's 0 was
    // really stored.
    EXPECT_EQ(store.readString("tool", "strokeParamSave0Type", "none"), "none");
    EXPECT_EQ(store.readInt("tool", "strokeParamSave0Enable", 9), 0);
}

TEST_F(AppProfileTest, StoredValuesAreClampedWhenRead) {
    // One load reads all rows together, and one of them steers another: prfFlags 1795 is 0x703,
    // the value a finished first start saves, so the stored guidelineColor is left alone. That
    // colour, 4278190335, is 0xFF0000FF and does not fit a signed 32-bit number.
    struct Case {
        const char *section, *key, *value;
    } stored[] = {
        {"config", "antSpeed", "7"},
        {"config", "tabletFactor", "9"},
        {"config", "tabletMonitor", "6"},
        {"tool", "toolMBtnFunc", "15"},
        {"tool", "toolIgnoreDrag", "40"},
        {"brush", "brushGhostType", "5"},
        {"brush", "brushGhostCrossMax", "500"},
        {"layerselect", "layerMonotoneLM", "30"},
        {"layerselect", "layerMonotoneOpaque", "300"},
        {"grid", "gridOpaque", "0"},
        {"grid", "guidelineOpaque", "0"},
        {"config", "newPaperW", "wide"},
        {"config", "newPaperH", "1000.5"},
        {"tool", "strokeParam2", "1"},
        {"tool", "strokeParam4", "40"},
        {"tool", "strokeParam1", "7"},
        {"tool", "seedfillTarget", "2"},
        {"tool", "wandTarget", "5"},
        {"tool", "gradOpaque", "0"},
        {"tool", "gradColOpaque0", "0"},
        {"color", "colDlgCol03", "255"},
        {"grid", "gridDegX", "270"},
        {"config", "prfFlags", "1795"},
        {"grid", "guidelineColor", "4278190335"},
        {"tool", "strokeParamSave2Enable", "1"},
        {"tool", "strokeParamSave2Type", "3"},
        {"tool", "strokeParamSave2Sub", "1"},
        {"tool", "strokeParamSave2Opt0", "25"},
        {"tool", "strokeParamSave2Opt1", "2"},
    };
    for (const Case &c : stored)
        put(c.section, c.key, c.value);
    auto p = loaded();
    EXPECT_EQ(p->antSpeed, 2);
    EXPECT_EQ(p->tabletFactor, 7);
    EXPECT_EQ(p->tabletMonitor, 4);
    EXPECT_EQ(p->toolMBtnFunc, 10);
    EXPECT_EQ(p->toolIgnoreDrag, 32);
    EXPECT_EQ(p->brushGhostType, 3);
    EXPECT_EQ(p->brushGhostCrossMax, 100);
    EXPECT_EQ(p->layerMonotoneLM, 22);
    EXPECT_EQ(p->layerMonotoneOpaque, 255);
    EXPECT_EQ(p->grid.opaque, 1);
    EXPECT_EQ(p->guidelineOpaque, 1);
    // Text that is no number gives the default, the same 640 a first start has, while 1000.5 keeps
    // its fraction.
    EXPECT_EQ(p->newPaper.width, 640.0f);
    EXPECT_EQ(p->newPaper.height, 1000.5f);
    const ToolOptions &t = p->toolOptions;
    // The range of sub depends on the filter's index: 1 is raised to 2 for filter 2, 40 is lowered
    // to 16 for filter 4, and 7 becomes 0 for filter 1.
    EXPECT_EQ(t.filters[2].sub, 2);
    EXPECT_EQ(t.filters[4].sub, 16);
    EXPECT_EQ(t.filters[1].sub, 0);
    // A target outside its choices falls back to 0 instead of stopping at the nearest bound: 2 and
    // 5 both become 0.
    EXPECT_EQ(t.seedfillTarget, 0);
    EXPECT_EQ(t.seedfillTargetRef, -1);
    EXPECT_EQ(t.wandTarget, 0);
    // The two opacities have different lower bounds: a stored 0 becomes 1 for the gradient as a
    // whole but stays 0 for its first colour.
    EXPECT_EQ(t.gradOpaque, 1);
    EXPECT_EQ(t.gradColOpaque0, 0);
    EXPECT_EQ(p->customColors[3], 255u);
    // Angles are brought round by a full turn, not cut off: 270 - 360 = -90, the same direction.
    EXPECT_EQ(p->grid.degX, -90);
    // Colours keep all 32 bits, and a migration already made is not made again.
    EXPECT_EQ(p->guidelineColor, 0xFF0000FFu);
    // The values of a preset are limited one by one for its type, here 3: sub goes from 1 up to 2,
    // opt0 from 25 down to 20 and opt1 from 2 up to 3. A corrected preset stays enabled.
    const StrokePreset &preset = p->strokePresets[2];
    EXPECT_TRUE(preset.enabled);
    EXPECT_EQ(preset.params.sub, 2);
    EXPECT_EQ(preset.params.opt0, 20);
    EXPECT_EQ(preset.params.opt1, 3);

    // The other end of the range, read by a further start: -3 becomes 0, as 7 became 2 above.
    put("config", "antSpeed", "-3");
    EXPECT_EQ(loaded()->antSpeed, 0);
}

// The two starts differ in one flag, 0x400. With it stored, version 1 forces the switch off
// although "1" was saved; without it the migration runs now and sets the switch from cpuLevel.
TEST_F(AppProfileTest, AnOldVersionTurnsHighQualityAntialiasingOffOnlyWhenItsMigrationRan) {
    put("config", "appVer", "1");
    put("config", "useAntiAliasHQ", "1");
    put("config", "prfFlags", "1027"); // 0x403
    auto p = loaded();
    EXPECT_FALSE(p->useAntiAliasHQ);
    p->save();
    EXPECT_EQ(store.readInt("config", "appVer", 0), 3);

    // save() has just raised appVer to 3, so the old version must be put back for the second start
    // to count as an upgrade.
    put("config", "appVer", "1");
    put("config", "prfFlags", "3");
    EXPECT_EQ(loaded()->useAntiAliasHQ, p->cpuLevel >= 3);
}

TEST_F(AppProfileTest, SavedSettingsComeBackAndNamesIgnoreCase) {
    auto p = loaded();
    p->colFg = 0x123456;
    p->docMaximize = false;
    // A name outside ASCII has to survive the way through the ini file unchanged.
    p->cursorFile = "ペン.cur";
    p->newPaper = {1, 300, 210.5f, 297.25f};
    p->toolOptions.wandLimit = 77;
    p->strokePresets[4] = {{5, 9, 4, 5, 0}, true};
    p->lastMethodPlace[3] = 12;
    p->save();
    // This comes after save() and is spelled unlike the profile's own key. Were case to matter, q
    // would read the undo count that p saved and not 99.
    put("CONFIG", "UndoCount", "99");

    auto q = loaded();
    EXPECT_EQ(q->colFg, 0x123456u);
    EXPECT_FALSE(q->docMaximize);
    EXPECT_EQ(q->cursorFile, "ペン.cur");
    EXPECT_EQ(q->newPaper.unit, 1);
    EXPECT_EQ(q->newPaper.dpi, 300);
    EXPECT_FLOAT_EQ(q->newPaper.width, 210.5f);
    EXPECT_FLOAT_EQ(q->newPaper.height, 297.25f);
    EXPECT_EQ(q->toolOptions.wandLimit, 77);
    EXPECT_TRUE(q->strokePresets[4].enabled);
    EXPECT_EQ(q->strokePresets[4].params.sub, 9);
    EXPECT_EQ(q->lastMethodPlace[3], 12);
    EXPECT_EQ(q->undoCount, 99);
}

TEST_F(AppProfileTest, AStrokePresetIsReadAndWrittenAlone) {
    auto p = loaded();
    // Saved and read back on its own; a disabled preset writes only its switch and leaves the
    // values stored before in place.
    p->strokePresets[1] = {{3, 6, 9, 12, 0}, true};
    // The result tells whether a whole preset was written: true for an enabled one, and false
    // further down, where the switch alone is stored.
    EXPECT_TRUE(p->saveStrokePreset(1));
    p->strokePresets[1].enabled = false;
    p->strokePresets[1].params = {4, 3, 0, 0, 0};
    EXPECT_FALSE(p->saveStrokePreset(1));
    EXPECT_EQ(store.readInt("tool", "strokeParamSave1Enable", -1), 0);
    // Still the 6 of the first save; the 3 set on the disabled preset never reached the store.
    EXPECT_EQ(store.readInt("tool", "strokeParamSave1Sub", -1), 6);

    auto q = loaded();
    // A disabled preset is not read: type stays 254, the value an unused preset has after a first
    // start, even though 3, 6, 9 and 12 are in the store. Turning on the switch is then enough to
    // bring them back.
    EXPECT_FALSE(q->loadStrokePreset(1)) << "disabled";
    EXPECT_EQ(q->strokePresets[1].params.type, 254);
    put("tool", "strokeParamSave1Enable", "1");
    EXPECT_TRUE(q->loadStrokePreset(1));
    EXPECT_EQ(q->strokePresets[1].params.type, 3);
    EXPECT_EQ(q->strokePresets[1].params.sub, 6);
    EXPECT_EQ(q->strokePresets[1].params.opt0, 9);
    EXPECT_EQ(q->strokePresets[1].params.opt1, 12);
    // A stored sub out of its kind's range is brought in and reported.
    put("tool", "strokeParamSave1Sub", "40");
    // False does not mean that nothing was read here: the preset is loaded with sub lowered from
    // 40 to 16, and the result reports the correction.
    EXPECT_FALSE(q->loadStrokePreset(1));
    EXPECT_EQ(q->strokePresets[1].params.sub, 16);

    // Presets run from 0 to 4, so these are the nearest numbers outside on either side.
    for (int n : {-1, 5}) {
        EXPECT_FALSE(q->loadStrokePreset(n));
        EXPECT_FALSE(q->saveStrokePreset(n));
    }
}

TEST_F(AppProfileTest, KeyTablesNameEverySettingInOrder) {
    // The names come from fixed tables, so a profile without a store, and without load(), can
    // answer.
    AppProfile p;
    EXPECT_EQ(p.sectionName(AppProfile::kLayerSelect), "layerselect");
    // Positions count from 0 within a section, and numbered keys such as lastMethodPlace4 take a
    // position each. Config ends at 54 and tool at 52; one past the end gives an empty name
    // instead of failing, so an added or dropped key shows up here.
    EXPECT_EQ(p.keyName(AppProfile::kConfig, 0), "appPath");
    EXPECT_EQ(p.keyName(AppProfile::kConfig, 21), "newPaperW");
    EXPECT_EQ(p.keyName(AppProfile::kConfig, 54), "debugMode");
    EXPECT_EQ(p.keyName(AppProfile::kConfig, 55), "");
    EXPECT_EQ(p.keyName(AppProfile::kColor, 2), "colFgDefault");
    EXPECT_EQ(p.keyName(AppProfile::kColor, 11), "palHueHSV");
    EXPECT_EQ(p.keyName(AppProfile::kBrush, 30), "lastMethodPlace4");
    EXPECT_EQ(p.keyName(AppProfile::kMaterial, 22), "checkOvwtPack");
    EXPECT_EQ(p.keyName(AppProfile::kTool, 15), "strokeType");
    EXPECT_EQ(p.keyName(AppProfile::kTool, 52), "tformAutoSel");
    EXPECT_EQ(p.keyName(AppProfile::kTool, 53), "");
    EXPECT_EQ(p.keyName(AppProfile::kFont, 13), "fontDlgSizeY");
    EXPECT_EQ(p.keyName(AppProfile::kGrid, 10), "guidelineOpaque");
}

TEST_F(AppProfileTest, AFirstStartInstallsTheDefaultFilesOnce) {
    // The first group belongs in the profile folder, the second in the user folder. Each file's
    // content is its own name, so a copy that landed under another name would be noticed.
    const char *profileFiles[] = {"extend64.ini", "default.scs", "paparSettings.pgs", "default.prl",
                                  "default.pzl"};
    const char *sets[] = {"default.plt", "default.gds", "default.pbs",
                          "default.pns", "default.tns", "default.pts"};
    for (const char *name : profileFiles)
        writeFileBytes(program.file(name), name);
    for (const char *name : sets)
        writeFileBytes(program.file(name), name);

    auto p = loaded();
    for (const char *name : profileFiles)
        EXPECT_EQ(readFileBytes(joinPath(p->prfPath, name)), name);
    for (const char *name : sets)
        EXPECT_EQ(readFileBytes(docs(name)), name);
    EXPECT_EQ(p->palFile, docs("default.plt"));
    EXPECT_EQ(p->palPath, docs());
    EXPECT_EQ(p->patFile, docs("default.pts"));
    EXPECT_EQ(p->methodFile, docs("default.pbs"));
    // The two low bits record that the files were installed. save() has to follow, because q
    // learns from the store that the first start is over.
    EXPECT_EQ(p->prfFlags & 3, 3);
    p->save();

    // Later starts copy only a deleted extend64.ini again.
    fs::remove(joinPath(p->prfPath, "extend64.ini"));
    fs::remove(joinPath(p->prfPath, "default.scs"));
    fs::remove(docs("default.plt"));
    auto q = loaded();
    EXPECT_TRUE(fs::exists(joinPath(q->prfPath, "extend64.ini")));
    EXPECT_FALSE(fs::exists(joinPath(q->prfPath, "default.scs")));
    EXPECT_FALSE(fs::exists(docs("default.plt")));

    // A material window asking for its deleted file gets the program folder's copy back.
    std::string palette = q->palFile;
    // The path is passed by reference and may be rewritten to where the copy was put; here that is
    // the path it already had.
    EXPECT_TRUE(q->resolveMaterialFile(palette));
    EXPECT_EQ(palette, docs("default.plt"));
    EXPECT_TRUE(fs::exists(palette));
    std::string mine = joinPath(home.path(), "x/my.plt");
    // Neither this file nor a my.plt in the program folder exists, so the call fails and leaves
    // the caller's path as it was.
    EXPECT_FALSE(q->resolveMaterialFile(mine));
    EXPECT_EQ(mine, joinPath(home.path(), "x/my.plt"));
}

// The profile folder removed while the program runs is made again at the end, with the ini
// file's template, so the settings written then are kept; an ini file that is there stays.
TEST_F(AppProfileTest, AProfileFolderRemovedWhileRunningIsMadeAgain) {
    // The template must be there before loaded(), which installs it into the profile folder.
    writeFileBytes(program.file("extend64.ini"), "[config]\n");
    auto p = loaded();
    const std::string ini = joinPath(p->prfPath, "extend64.ini");
    ASSERT_TRUE(fs::exists(ini));
    ASSERT_GT(fs::remove_all(p->prfPath), 0u);
    EXPECT_TRUE(p->restoreProfileFolder());
    EXPECT_EQ(readFileBytes(ini), "[config]\n");
    // The content now differs from the template, so a second copy over an existing file would
    // show.
    writeFileBytes(ini, "[config]\nsaved=1\n");
    EXPECT_TRUE(p->restoreProfileFolder());
    EXPECT_EQ(readFileBytes(ini), "[config]\nsaved=1\n");

    // A regular file stands where the parent folder would have to be, so creating the folder fails
    // whatever rights the user has.
    const std::string plain = joinPath(home.path(), "plain");
    writeFileBytes(plain, "a file");
    p->prfPath = joinPath(plain, "profile");
    EXPECT_FALSE(p->restoreProfileFolder());
}

TEST_F(AppProfileTest, ThePenToneListGetsATonesSetOfItsOwn) {
    // Built without loaded(), so load() neither fills the paths nor copies files and just the
    // paths set below count. tonePath names a folder that is never made.
    AppProfile p(&store, &access);
    p.programFolder = program.path();
    const std::string tones = home.file("tones"), user = home.file("user");
    fs::create_directories(tones);
    fs::create_directories(user);
    p.tonePath = home.file("empty");
    p.userPath = user;
    p.toneFile = joinPath(tones, "my.tns");
    writeFileBytes(p.toneFile, "mine");
    writeFileBytes(joinPath(user, "default.tns"), "user default");

    // The user folder's default set is copied beside the tone list's file.
    ASSERT_TRUE(p.resolvePenToneFile());
    EXPECT_EQ(p.penToneFile, joinPath(tones, "default2.tns"));
    EXPECT_EQ(readFileBytes(p.penToneFile), "user default");
    // An existing set of its own stays.
    EXPECT_TRUE(p.resolvePenToneFile());
    EXPECT_EQ(p.penToneFile, joinPath(tones, "default2.tns"));

    // With no default set anywhere the tone list's own file is copied.
    fs::remove(joinPath(tones, "default2.tns"));
    fs::remove(joinPath(user, "default.tns"));
    p.penToneFile = p.toneFile; // the same set as the tone list is not its own
    ASSERT_TRUE(p.resolvePenToneFile());
    EXPECT_EQ(readFileBytes(joinPath(tones, "default2.tns")), "mine");

    // Nothing is left to copy from: no tone file, no default set in the user folder and no earlier
    // default2.tns.
    p.toneFile.clear();
    p.penToneFile.clear();
    fs::remove(joinPath(tones, "default2.tns"));
    EXPECT_FALSE(p.resolvePenToneFile());
}

TEST_F(AppProfileTest, StoredFoldersAreCheckedAtEveryStart) {
    const std::string prf = home.file("prf");
    fs::create_directories(prf);
    put("config", "prfPath", prf.c_str());
    put("config", "backupPath", home.file("gone").c_str());
    auto p = loaded();
    EXPECT_EQ(p->prfPath, prf);
    // With a profile folder stored but no user folder, the user folder follows the stored one
    // instead of docs().
    EXPECT_EQ(p->userPath, prf);
    EXPECT_EQ(p->backupPath, "");
    EXPECT_NE(sink.joined(Kind::Warning).find("backupPath=" + home.file("gone")),
              std::string::npos);
    p->save();
    // The fallback "x" would come back if the key were missing, so this shows that the emptied
    // path was stored and the vanished folder is not looked for again.
    EXPECT_EQ(store.readString("config", "backupPath", "x"), "");
}

TEST_F(AppProfileTest, AProfileFolderWithoutWriteRightsIsReplaced) {
    const std::string prf = home.file("locked");
    fs::create_directories(prf);
    ::chmod(prf.c_str(), 0500);
    put("config", "prfPath", prf.c_str());
    // Folder rights bind only a user who is not the superuser.
    EXPECT_EQ(checkAsUnprivileged({home.path(), program.path()},
                                  [&]() -> std::string {
                                      // Full rights are given back straight after loading, before
                                      // any early return, so the temporary folder can be removed
                                      // whichever check fails.
                                      auto p = loaded();
                                      ::chmod(prf.c_str(), 0700);
                                      if (p->prfPath != docs("profile"))
                                          return "profile folder " + p->prfPath;
                                      if (sink.joined(Kind::Warning).find("path=" + prf) ==
                                          std::string::npos)
                                          return "no warning naming " + prf;
                                      return {};
                                  }),
              "");
    ::chmod(prf.c_str(), 0700);
}

} // namespace
} // namespace morvane
