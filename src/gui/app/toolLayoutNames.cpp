/*
 * Makes the settings section name for a saved tool layout and checks a typed name, trimming it
 * before the comparison so that " Window " is refused too.
 */
#include "gui/app/toolLayoutNames_p.h"

#include <QString>

namespace morvane {

std::string toolLayoutSection(const std::string &name) {
    return "layout\\" + name;
}

std::optional<std::string> checkedToolLayoutName(const std::string &typed) {
    const QString name = QString::fromStdString(typed).trimmed();
    if (name.isEmpty() || name.compare(QLatin1String("window"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("docking"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return name.toStdString();
}

} // namespace morvane
