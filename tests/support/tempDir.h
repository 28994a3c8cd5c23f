#pragma once

#include <string>
#include <string_view>

namespace morvane {

// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    // path() joined with name.
    std::string file(std::string_view name) const;

private:
    std::string path_;
};

// The whole content of a file (empty when it cannot be read).
std::string readFileBytes(const std::string &path);
// Writes bytes as the whole content of a file; false on failure.
bool writeFileBytes(const std::string &path, std::string_view bytes);

} // namespace morvane
