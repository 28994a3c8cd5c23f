/*
 * Provides a scanner source without hardware: tests fill in the devices and frames, run the code
 * under test, then look at what it opened, applied, cancelled and closed. Each start offers the
 * frame at the front of the queue, and reads hand out its bytes until an empty read ends it and
 * uncovers the next.
 */
#pragma once

#include "gui/scan/scannerSource.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>

namespace morvane::test {

// A source that plays back frames in reads of a given size.
class ScriptedSource final : public ScannerSource {
public:
    struct Frame {
        ScanFrameFormat format;
        std::vector<std::uint8_t> bytes;
    };
    std::deque<Frame> frames;
    // Three bytes do not fit evenly into the tests' 2-byte lines, so reads end in the middle of a
    // line.
    std::int32_t chunk = 3;
    bool failRead = false;
    int cancels = 0;

    std::vector<ScannerDevice> listed;
    std::string opened;
    ScanSettings applied;
    bool closed = false;
    // Runs at the start of the device search, of opening a device and of a frame: a library
    // that takes its time there.
    std::function<void()> slowly;

    bool devices(std::vector<ScannerDevice> &out) override {
        if (slowly)
            slowly();
        out = listed;
        return true;
    }
    bool open(const std::string &name) override {
        if (slowly)
            slowly();
        opened = name;
        // The name "broken" plays a device that is listed but refuses to open.
        return name != "broken";
    }
    std::vector<std::string> modes() override { return {"Lineart", "Gray", "Color"}; }
    bool apply(const ScanSettings &settings) override {
        applied = settings;
        return true;
    }
    bool start(ScanFrameFormat &format) override {
        if (slowly)
            slowly();
        if (frames.empty())
            return false;
        format = frames.front().format;
        // The read position belongs to the current frame, so each start rewinds it.
        at_ = 0;
        return true;
    }
    std::int64_t read(std::uint8_t *buffer, std::int32_t capacity) override {
        if (failRead)
            return -1;
        Frame &f = frames.front();
        const std::size_t n = std::min<std::size_t>(
            {std::size_t(chunk), std::size_t(capacity), f.bytes.size() - at_});
        std::memcpy(buffer, f.bytes.data() + at_, n);
        at_ += n;
        // An empty read marks the end of the frame and removes it; start must succeed again before
        // the next read.
        if (n == 0)
            frames.pop_front();
        return std::int64_t(n);
    }
    void cancel() override { ++cancels; }
    void close() override { closed = true; }
    std::string error() const override { return "read failed"; }

private:
    std::size_t at_ = 0;
};

} // namespace morvane::test
