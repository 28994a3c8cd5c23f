/*
 * Copies a test's file into a fuzz corpus when the environment asks for it.
 */
#include "support/fuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace morvane::test {

void keepFuzzSeed(const std::string &target, const std::string &name, const std::string &path) {
    const char *write = std::getenv("MORVANE_WRITE_FUZZ_SEEDS");
    // Any non-empty value turns writing on, even "0".
    if (write == nullptr || *write == '\0')
        return;
    const char *source = std::getenv("MORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::filesystem::path corpus =
        std::filesystem::path(source) / ".." / "fuzz" / "corpus" / target;
    // The target's folder must already exist; a misspelt target fails the test instead of creating
    // a new folder.
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    std::filesystem::copy_file(path, corpus / name,
                               std::filesystem::copy_options::overwrite_existing);
}

} // namespace morvane::test
