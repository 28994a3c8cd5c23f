#pragma once

namespace morvane {

class AppProfile;

// The folders and filter indices the document's file dialogs remember (Save As, save for the
// web, layer save and load, script save). The documents keep them for the whole run; the
// profile keeps them between runs: seeded at start-up, stored back before the profile is
// written at the end. Storing before any seeding changes nothing.
void seedFileDialogFolders(const AppProfile &profile);
void storeFileDialogFolders(AppProfile &profile);

} // namespace morvane
