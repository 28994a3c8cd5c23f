/*
 * Changes one signal's disposition, which holds for the whole process.
 */
#include "platform/fileSizeLimit.h"

#include <csignal>

namespace morvane {

void failWritesPastFileSizeLimit() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace morvane
