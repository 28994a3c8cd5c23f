#pragma once

#include "platform/file.h"
#include "platform/memoryFile.h"
#include "quietSink.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvane {

// One fuzz input: the quiet sink installed and the bytes as an open file.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : scope_(quiet()), memory_(data, size) {}
    bool isOpen() const { return memory_.isOpen(); }
    File &file() { return memory_.file(); }

private:
    static QuietSink &quiet() {
        static QuietSink sink;
        return sink;
    }
    ThreadSinkScope scope_;
    MemoryFile memory_;
};

// Images larger than this are not decoded: the fuzzer looks for faults, not for memory.
inline bool smallEnough(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width * height <= 4'000'000;
}

} // namespace morvane
