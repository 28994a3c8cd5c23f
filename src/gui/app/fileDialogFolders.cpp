/*
 * Copies the remembered folders and filter indices between the profile and the static settings of
 * the document code, once in each direction. The two functions must list the same fields: one
 * missing from the store would lose its changes at the end of the run, and one missing from the
 * seeding would overwrite the profile with a start value.
 */
#include "gui/app/fileDialogFolders_p.h"

#include "gui/doc/layerFileCommands.h"
#include "gui/doc/saveForWeb.h"
#include "gui/doc/zarelDoc.h"
#include "gui/settings/appProfile.h"

namespace morvane {

namespace {

// A run that ends before the documents were seeded must not overwrite the stored folders
// with the documents' start values.
bool seeded = false;

} // namespace

void seedFileDialogFolders(const AppProfile &profile) {
    DocSettings &docs = CZarelDoc::settings();
    docs.imageSavePath = profile.imageSavePath;
    docs.imageSaveFilterIndex = profile.imageSaveFilterIndex;
    docs.scriptSavePath = profile.scriptSavePath;
    webSaveFilterIndex() = profile.imageSaveWebFilterIndex;
    LayerFileSettings &layers = LayerFileSettings::instance();
    layers.saveFilterIndex = profile.layerSaveFilterIndex;
    // The layer load folder is kept in the profile under imageLoadPath; the store below uses the
    // same pair.
    layers.loadPath = profile.imageLoadPath;
    layers.loadFilterIndex = profile.layerLoadFilterIndex;
    // Set last, once all the fields hold profile values.
    seeded = true;
}

void storeFileDialogFolders(AppProfile &profile) {
    if (!seeded)
        return;
    const DocSettings &docs = CZarelDoc::settings();
    profile.imageSavePath = docs.imageSavePath;
    profile.imageSaveFilterIndex = docs.imageSaveFilterIndex;
    profile.scriptSavePath = docs.scriptSavePath;
    profile.imageSaveWebFilterIndex = webSaveFilterIndex();
    const LayerFileSettings &layers = LayerFileSettings::instance();
    profile.layerSaveFilterIndex = layers.saveFilterIndex;
    profile.imageLoadPath = layers.loadPath;
    profile.layerLoadFilterIndex = layers.loadFilterIndex;
}

} // namespace morvane
