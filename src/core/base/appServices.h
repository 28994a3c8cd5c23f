#pragma once

#include "core/base/logFile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

class MessageSink;

// The little of the application object that the engine reaches: the process's log and the
// processor level that picks the vector forms of the scalers. The application shell owns the
// start-up (startAppServices); tests and tools that never call it see a disabled log and
// level 0, which selects the plain forms.
struct AppServices {
    LogFile log;
    std::int32_t cpuLevel = 0;
};

AppServices &appServices();

// The name the application's sink carries once the program runs: "モルバンx64 v1.6.1".
std::string versionedTitle();

// The engine's part of the application object's construction: starts the log as
// "logfile64.txt" in logFolder, gives the sink the versioned title, installs it as the
// calling thread's sink and records the processor level. Returns whether the log started;
// the program goes on either way.
bool startAppServices(std::string_view logFolder, MessageSink &sink);

// Appends the text to the application's log (see LogFile::write).
bool writeLog(std::string_view text);

} // namespace morvane
