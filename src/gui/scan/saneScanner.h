#pragma once

#include "gui/scan/scannerSource.h"

namespace morvane {

// The scanner library (SANE), loaded at run time so that the program runs without it, once
// for the run. One device is open at a time.
class SaneScanner final : public ScannerSource {
public:
    SaneScanner();
    ~SaneScanner() override;
    SaneScanner(const SaneScanner &) = delete;
    SaneScanner &operator=(const SaneScanner &) = delete;

    // Whether the library was found and initialised.
    bool isLoaded() const;

    bool devices(std::vector<ScannerDevice> &out) override;
    bool open(const std::string &name) override;
    std::vector<std::string> modes() override;
    bool apply(const ScanSettings &settings) override;
    bool start(ScanFrameFormat &format) override;
    std::int64_t read(std::uint8_t *buffer, std::int32_t capacity) override;
    void cancel() override;
    void close() override;
    std::string error() const override { return error_; }

    // Sets the open device's option of that name (a number, a switch as 0 or 1, or a text)
    // when it has it and it may be set now.
    bool setOption(const char *name, double value);
    bool setOption(const char *name, const std::string &value);

    // Whether scanning is offered at all: the library can be loaded and initialised. Asked
    // once; the answer stays for the run.
    static bool available();

private:
    struct Library;
    bool fail(const char *what, int status);
    // The index of the open device's option of that name when it may be set now, else -1.
    std::int32_t findOption(const char *name) const;

    Library *lib_;
    void *handle_ = nullptr;
    std::string error_;
};

} // namespace morvane
