/*
 * Turns the result of checkReplaceTarget into at most one log line; a path that the check rejects
 * is passed over silently.
 */
#include "core/base/otherLinksNotice.h"

#include "core/base/messageSink.h"
#include "platform/replaceFile.h"

namespace morvane {

void noteOtherLinks(const std::string &path) {
    ReplaceTarget target;
    if (checkReplaceTarget(path, target) && target.hasOtherLinks)
        logInfo("\"" + target.path +
                "\" has other names (hard links): they keep its former "
                "content; the saved file replaces this name only.\n");
}

} // namespace morvane
