#pragma once

#include "gui/scan/scanFrame.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace morvane {

// A scanner device as the device choice shows it.
struct ScannerDevice {
    std::string name; // what the library opens it by
    std::string vendor;
    std::string model;
    std::string type;
    // The line of the device choice: "vendor model (name)".
    std::string label() const;
};

// What the user may set before a scan; 0 or empty leaves the device's own value.
struct ScanSettings {
    std::int32_t dpi = 0;
    std::string mode;       // "Lineart", "Gray", "Color", ... as the device names them
    std::int32_t depth = 0; // 1, 8 or 16 bits a sample
    // The area in millimetres from the top left; width or height 0 for the whole bed.
    double left = 0, top = 0, width = 0, height = 0;
};

// The scanner library as the acquisition sees it, so that the steps can be driven without a
// scanner. Every operation gives false when it fails, with a text for the user in error().
// It may be called on other threads than the one that made it, never by two at the same time.
class ScannerSource {
public:
    virtual ~ScannerSource() = default;
    virtual bool devices(std::vector<ScannerDevice> &out) = 0;
    virtual bool open(const std::string &name) = 0;
    // The modes the open device offers.
    virtual std::vector<std::string> modes() = 0;
    virtual bool apply(const ScanSettings &settings) = 0;
    // Starts the next frame and gives its parameters.
    virtual bool start(ScanFrameFormat &format) = 0;
    // Up to capacity bytes of the frame; 0 at its end. Negative on failure.
    virtual std::int64_t read(std::uint8_t *buffer, std::int32_t capacity) = 0;
    virtual void cancel() = 0;
    virtual void close() = 0;
    virtual std::string error() const = 0;
};

// The devices to offer: those the library lists, in its order, without entries that have no
// name to open and without repeats of a name.
std::vector<ScannerDevice> choosableDevices(const std::vector<ScannerDevice> &listed);

// Runs one scan on the open device: every frame until the last, each read whole and checked
// against its parameters. progress (when given) receives the bytes read of the frame and the
// bytes expected (0 when not known) and answers false to cancel. Gives 0 with the picture in
// out, a refusal of ScanImageBuilder, kScanCancelled or kScanFailed (a start or read that
// failed: the source's error() tells why).
inline constexpr std::int32_t kScanCancelled = 100;
inline constexpr std::int32_t kScanFailed = 101;
using ScanProgress = std::function<bool(std::int64_t done, std::int64_t expected)>;
std::int32_t runScan(ScannerSource &source, std::int32_t dpi, BMP &out,
                     const ScanProgress &progress = {});

} // namespace morvane
