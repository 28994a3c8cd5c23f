#pragma once

namespace morvane {

// By default a write past the process's file-size limit (ulimit -f) ends the process with
// SIGXFSZ, in the middle of a save and with its temporary file left beside the target. Once
// this is called such a write fails with EFBIG instead, which every save reports as a full
// disk and cleans up after. Call it once, at start-up.
void failWritesPastFileSizeLimit();

} // namespace morvane
