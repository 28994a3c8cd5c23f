// The file dialogs' folders and filter indices: what one run chooses, the next run offers.
#include "gui/app/fileDialogFolders_p.h"

#include "gui/doc/layerFileCommands.h"
#include "gui/doc/saveForWeb.h"
#include "gui/doc/zarelDoc.h"
#include "gui/platform/settingsStore.h"
#include "gui/settings/appProfile.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace morvane {
namespace {

// Each run gets a new AppProfile, so a value can pass from one run to the next only through the
// store.
class FileDialogFoldersTest : public ::testing::Test {
protected:
    // One run's profile over the settings file that every run shares.
    std::unique_ptr<AppProfile> startRun() {
        auto p = std::make_unique<AppProfile>(&store);
        p->programFolder = program.path();
        p->load();
        return p;
    }
    std::string folder(const char *name) {
        const std::string path = home.file(name);
        std::filesystem::create_directories(path);
        return path;
    }

    RecordingMessageSink::Installed sink;
    TempDir home;
    TempDir program;
    // Must follow home, whose folder gives the settings file its path.
    SettingsStore store{home.file("settings.ini")};
};

TEST_F(FileDialogFoldersTest, ValuesChosenInOneRunAreOfferedInTheNext) {
    const std::string saved = folder("saved"), loaded = folder("loaded"),
                      scripts = folder("scripts");
    {
        auto profile = startRun();
        seedFileDialogFolders(*profile);
        // What the run's dialogs chose.
        DocSettings &docs = CZarelDoc::settings();
        docs.imageSavePath = saved;
        docs.imageSaveFilterIndex = 4;
        docs.scriptSavePath = scripts;
        webSaveFilterIndex() = 3;
        LayerFileSettings &layers = LayerFileSettings::instance();
        layers.saveFilterIndex = 2;
        layers.loadPath = loaded;
        layers.loadFilterIndex = 4;
        // Two steps are needed: this copies the live dialog settings into the profile, and save
        // then writes the profile to the store. Without either one the next run would load the old
        // values.
        storeFileDialogFolders(*profile);
        profile->save();
    }
    // The next run starts from the program's start values until the profile seeds it.
    CZarelDoc::settings() = DocSettings{};
    webSaveFilterIndex() = 1;
    LayerFileSettings::instance() = LayerFileSettings{};

    auto profile = startRun();
    // Checked before seeding, so that a value lost in the store can be told from one that
    // seedFileDialogFolders fails to hand on.
    EXPECT_EQ(profile->imageSaveWebFilterIndex, 3);
    EXPECT_EQ(profile->layerSaveFilterIndex, 2);
    EXPECT_EQ(profile->layerLoadFilterIndex, 4);
    // The layer dialog's load folder is kept in the profile under imageLoadPath.
    EXPECT_EQ(profile->imageLoadPath, loaded);
    seedFileDialogFolders(*profile);
    // The same settings again, now filled from the profile: the web filter index, for example,
    // went from 3 to 1 at the reset and must be 3 again.
    const DocSettings &docs = CZarelDoc::settings();
    EXPECT_EQ(docs.imageSavePath, saved);
    EXPECT_EQ(docs.imageSaveFilterIndex, 4);
    EXPECT_EQ(docs.scriptSavePath, scripts);
    EXPECT_EQ(webSaveFilterIndex(), 3);
    const LayerFileSettings &layers = LayerFileSettings::instance();
    EXPECT_EQ(layers.saveFilterIndex, 2);
    EXPECT_EQ(layers.loadPath, loaded);
    EXPECT_EQ(layers.loadFilterIndex, 4);
}

} // namespace
} // namespace morvane
