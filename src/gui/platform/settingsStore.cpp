/*
 * Keeps the program's settings in an INI file through QSettings. Reads, writes and removals
 * address values by the path that keyPath builds, so they agree on case and nesting. Numbers are
 * read through their text form, which lets readNumber tell a missing or malformed value from a
 * real one, and readInt puts the caller's default in its place.
 */
#include "gui/platform/settingsStore.h"

#include <QSettings>

#include <cstdint>

namespace morvane {

namespace {

// Section "View\Grid" with key "Width" gives "view/grid/width". An empty section gives the key
// without a leading slash, and an empty key gives the path of the group itself.
QString keyPath(std::string_view section, std::string_view key) {
    QString s = QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size()));
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString path = s.toLower();
    if (!key.empty()) {
        if (!path.isEmpty())
            path += QLatin1Char('/');
        path += QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())).toLower();
    }
    return path;
}

} // namespace

SettingsStore::SettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Vestrel"), QStringLiteral("Morvane"))) {
}

SettingsStore::SettingsStore(const std::string &path)
    : settings_(std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat)) {}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
SettingsStore::~SettingsStore() = default;

std::string SettingsStore::readString(std::string_view section, std::string_view key,
                                      std::string_view def) {
    const QVariant v = settings_->value(keyPath(section, key));
    // A stored empty string is valid and comes back empty; the default stands in for a missing
    // value only.
    if (!v.isValid())
        return std::string(def);
    return v.toString().toStdString();
}

bool SettingsStore::writeString(std::string_view section, std::string_view key,
                                std::string_view value) {
    settings_->setValue(keyPath(section, key),
                        QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    return settings_->status() == QSettings::NoError;
}

std::optional<std::int32_t> SettingsStore::readNumber(std::string_view section,
                                                      std::string_view key) {
    const QVariant v = settings_->value(keyPath(section, key));
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    // Parsed in 64 bits so that both the signed and the unsigned 32-bit ranges fit before the
    // check.
    const qlonglong n = v.toString().trimmed().toLongLong(&ok, 10);
    // Colours and flag words are stored as their unsigned 32-bit patterns.
    if (!ok || n < INT32_MIN || n > UINT32_MAX)
        return std::nullopt;
    // Both spellings of a bit pattern end up equal: 4294967295 and -1 each return -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
}

std::int32_t SettingsStore::readInt(std::string_view section, std::string_view key,
                                    std::int32_t def) {
    return readNumber(section, key).value_or(def);
}

bool SettingsStore::writeInt(std::string_view section, std::string_view key, std::int32_t value) {
    settings_->setValue(keyPath(section, key), value);
    return settings_->status() == QSettings::NoError;
}

void SettingsStore::removeSection(std::string_view section) {
    // QSettings takes an empty name as the whole current group, so an empty section here removes
    // every setting in the store.
    settings_->remove(keyPath(section, {}));
}

void SettingsStore::flush() {
    settings_->sync();
}

std::string SettingsStore::fileName() const {
    return settings_->fileName().toStdString();
}

} // namespace morvane
