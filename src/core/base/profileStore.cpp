/*
 * Holds one program-wide pointer to the settings store, null until a caller sets it.
 */
#include "core/base/profileStore.h"

namespace morvane {

namespace {
ProfileStore *installedStore = nullptr;
}

ProfileStore *appProfileStore() {
    return installedStore;
}

void setAppProfileStore(ProfileStore *store) {
    installedStore = store;
}

} // namespace morvane
