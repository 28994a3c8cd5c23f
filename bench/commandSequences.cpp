// The long run of the random command sequences: many more seeds than the test suite runs,
// each sequence checked for the promises of tests/core/cmd/commandSequence.h. Prints the
// figures (sequences, commands, failures) and, for each failing seed, its shrunk sequence.
// usage: bench_commandSequences [SEQUENCES [FIRST_SEED [LENGTH]]]
#include "commandSequence.h"
#include "core/base/messageSink.h"
#include "core/blend/blendDispatch.h"
#include "platform/cpuLevel.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace morvane;

namespace {

// Drops the warnings of refused commands, which a random run makes by the hundred.
class QuietSink final : public MessageSink {
protected:
    void debugOutput(std::string_view) override {}
};

} // namespace

int main(int argc, char **argv) {
    const std::uint32_t count = argc > 1 ? static_cast<std::uint32_t>(std::atoi(argv[1])) : 500;
    const std::uint32_t first = argc > 2 ? static_cast<std::uint32_t>(std::atoi(argv[2])) : 1000;
    const std::int32_t length = argc > 3 ? std::atoi(argv[3]) : 60;
    initBlendEngine(detectCpuLevel());
    BlendModeTable::init();
    QuietSink quiet;
    ThreadSinkScope scope(quiet);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("morvane-sequences-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::uint64_t commands = 0;
    std::uint32_t failures = 0;
    for (std::uint32_t seed = first; seed < first + count; ++seed) {
        sequence::Generator generator(seed);
        const std::vector<sequence::Action> actions = generator.sequence(length);
        const sequence::Verdict v = sequence::check(actions, folder.string());
        commands += v.commands;
        if (v)
            continue;
        ++failures;
        const auto minimal = sequence::shrink(actions, v.promise, folder.string());
        std::printf("seed %u breaks the %s promise: %s\n%s", seed, v.promise.c_str(),
                    v.detail.c_str(), sequence::describe(minimal).c_str());
    }
    std::filesystem::remove_all(folder);
    std::printf("sequences %u, commands %llu, failures %u\n", count,
                static_cast<unsigned long long>(commands), failures);
    return failures == 0 ? 0 : 1;
}
