// Runs a fuzz target's entry point over saved inputs, without libFuzzer: every regular file
// in each folder named on the command line, and every file named directly. The test build
// runs it over a target's seed corpus under the sanitizers; given a crash file found by a
// fuzz run, it reproduces the crash in an ordinary debug build.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
// Optional in a target, as with libFuzzer.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);
// Optional in a target: nonzero when the last input was read whole, without any error. A
// seed whose name begins with "clean-" was saved by the program itself and must be.
extern "C" __attribute__((weak)) int morvaneFuzzInputWasClean();

namespace {

namespace fs = std::filesystem;

bool readWhole(const fs::path &path, std::vector<char> &out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char **argv) {
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg(argv[i]);
        std::error_code ec;
        if (!fs::is_directory(arg, ec)) {
            inputs.push_back(arg);
            continue;
        }
        for (const fs::directory_entry &e : fs::directory_iterator(arg, ec))
            if (e.is_regular_file(ec))
                inputs.push_back(e.path());
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs: every fuzz target keeps seed files in "
                             "fuzz/corpus/<target>/\n");
        return 1;
    }
    // Sorted, so that a fault shows on the same input on every run.
    std::sort(inputs.begin(), inputs.end());
    std::vector<char> bytes;
    std::size_t unclean = 0;
    for (const fs::path &path : inputs) {
        if (!readWhole(path, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        // The name first: a sanitizer report that ends the run follows it.
        std::fprintf(stderr, "%s\n", path.c_str());
        // An exact-size copy on the heap, as libFuzzer passes it, so that a read one byte
        // past the end is caught.
        const auto data = std::make_unique<std::uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), data.get());
        LLVMFuzzerTestOneInput(data.get(), bytes.size());
        if (path.filename().string().starts_with("clean-") &&
            !(morvaneFuzzInputWasClean && morvaneFuzzInputWasClean())) {
            std::fprintf(stderr, "%s: a clean seed did not read without error\n", path.c_str());
            ++unclean;
        }
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return unclean == 0 ? 0 : 1;
}
