/*
 * Holds the process's one set of services; startAppServices fills it and installs the caller's
 * sink for the calling thread only, keeping a pointer, so the sink must outlive its use there.
 */
#include "core/base/appServices.h"

#include "core/base/messageSink.h"
#include "platform/cpuLevel.h"

#include <cstdio>

namespace morvane {

AppServices &appServices() {
    static AppServices services;
    return services;
}

std::string versionedTitle() {
    char text[64];
    std::snprintf(text, sizeof text, "%sx64 v%d.%d.%d", "モルバン", 1, 6, 1);
    return text;
}

bool startAppServices(std::string_view logFolder, MessageSink &sink) {
    AppServices &services = appServices();
    std::string path(logFolder);
    // An empty folder gets no slash, which would turn the relative name into a root path.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += "logfile64.txt";
    const bool logging = services.log.start(path);
    sink.setName(versionedTitle());
    threadContext().sink = &sink;
    services.cpuLevel = detectCpuLevel();
    return logging;
}

bool writeLog(std::string_view text) {
    return appServices().log.write(text);
}

} // namespace morvane
