// The desktop names its commands through the catalogue: no decimal literal that is a command id
// stands in src/gui. This reads every source of the desktop, blanks comments and strings, and
// names each number 32768..65535 that a catalogue row covers.
#include "core/app/commandCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace morvane {
namespace {

namespace fs = std::filesystem;

// Numbers of the desktop that a row covers but that are no command: (path under src/, value).
const std::set<std::pair<std::string, int>> &notCommands() {
    static const std::set<std::pair<std::string, int>> known = {
        // The largest side a scan may have; it falls in the window list's ids.
        {"gui/scan/scanFrame.cpp", 65535},
    };
    return known;
}

bool wordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// A string or character literal starts at i; a quote after a digit separates digits instead.
bool opensLiteral(const std::string &text, std::size_t i) {
    return text[i] == '"' || (text[i] == '\'' && (i == 0 || !wordChar(text[i - 1])));
}

// The text with comments, string and character literals blanked, line breaks kept.
std::string codeOnly(const std::string &text) {
    std::string out = text;
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto blank = [&out](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            if (out[k] != '\n')
                out[k] = ' ';
    };
    while (i < n) {
        if (text.compare(i, 2, "//") == 0) {
            const std::size_t end = std::min(text.find('\n', i), n);
            blank(i, end);
            i = end;
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t close = text.find("*/", i + 2);
            const std::size_t end = close == std::string::npos ? n : close + 2;
            blank(i, end);
            i = end;
        } else if (opensLiteral(text, i)) {
            const char quote = text[i];
            std::size_t j = i + 1;
            while (j < n && text[j] != quote)
                j += text[j] == '\\' ? 2 : 1;
            blank(i + 1, std::min(j, n));
            i = std::min(j + 1, n);
        } else {
            ++i;
        }
    }
    return out;
}

TEST(CommandLiterals, NoCommandIdIsWrittenAsANumberInTheDesktop) {
    const char *src = std::getenv("MORVANE_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    const fs::path root(src);
    std::size_t files = 0;
    for (const auto &entry : fs::recursive_directory_iterator(root / "gui")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        ++files;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string code = codeOnly(text.str());
        const std::string rel = fs::relative(entry.path(), root).generic_string();
        int line = 1;
        for (std::size_t i = 0; i < code.size(); ++i) {
            if (code[i] == '\n')
                ++line;
            if (!std::isdigit(static_cast<unsigned char>(code[i])) ||
                (i > 0 && wordChar(code[i - 1])))
                continue;
            std::size_t j = i;
            while (j < code.size() && wordChar(code[j]))
                ++j;
            const std::string token = code.substr(i, j - i);
            i = j - 1;
            // Decimal integers only: hex masks such as 0xFF00 and floats are not ids.
            if (token.size() != 5 || token.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const int value = std::stoi(token);
            if (findCommand(value) != nullptr && notCommands().count({rel, value}) == 0)
                ADD_FAILURE() << rel << ":" << line << ": " << value << " is a command id";
        }
    }
    EXPECT_GT(files, 100u);
}

} // namespace
} // namespace morvane
