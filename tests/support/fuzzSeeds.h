#pragma once

#include <string>

namespace morvane::test {

// When MORVANE_WRITE_FUZZ_SEEDS is set, copies the file at path into the seed corpus of a
// fuzz target (fuzz/corpus/<target>/<name>); otherwise does nothing. The seeds that tests
// write are made this way:  MORVANE_WRITE_FUZZ_SEEDS=1 ctest -R 'PaperFuzzSeeds|PsdPixels'
void keepFuzzSeed(const std::string &target, const std::string &name, const std::string &path);

} // namespace morvane::test
