/*
 * Prepares the list of devices to choose from and drives a scan from start to bitmap. runScan
 * reads each frame whole into one buffer, with ScanImageBuilder checking it before and after the
 * read, and builds the picture once the last frame is in.
 */
#include "gui/scan/scannerSource.h"

#include <set>

namespace morvane {

std::string ScannerDevice::label() const {
    std::string text = vendor;
    if (!model.empty())
        text += (text.empty() ? "" : " ") + model;
    // Vendor "A", model "B" and name "x:1" give "A B (x:1)"; with neither vendor nor model, the
    // name stands alone.
    return text.empty() ? name : text + " (" + name + ")";
}

std::vector<ScannerDevice> choosableDevices(const std::vector<ScannerDevice> &listed) {
    std::vector<ScannerDevice> out;
    std::set<std::string> seen;
    for (const ScannerDevice &device : listed)
        if (!device.name.empty() && seen.insert(device.name).second)
            out.push_back(device);
    return out;
}

std::int32_t runScan(ScannerSource &source, std::int32_t dpi, BMP &out,
                     const ScanProgress &progress) {
    ScanImageBuilder builder;
    std::vector<std::uint8_t> frame;
    std::vector<std::uint8_t> buffer(32768);
    for (;;) {
        ScanFrameFormat format;
        if (!source.start(format))
            return kScanFailed;
        // kOk is 0, so a value that tests true is a refusal and is passed on as the result.
        if (const auto refused = builder.beginFrame(format)) {
            source.cancel();
            return refused;
        }
        const std::int64_t expected =
            format.lines > 0 ? std::int64_t{format.bytesPerLine} * format.lines : 0;
        frame.clear();
        for (;;) {
            const std::int64_t n =
                source.read(buffer.data(), static_cast<std::int32_t>(buffer.size()));
            // A count above the buffer's size is refused as well, since the insert below would
            // read past its end.
            if (n < 0 || n > std::int64_t(buffer.size())) {
                source.cancel();
                return kScanFailed;
            }
            if (n == 0)
                break;
            frame.insert(frame.end(), buffer.begin(), buffer.begin() + n);
            // More bytes than promised is as wrong as fewer.
            if (expected > 0 && std::int64_t(frame.size()) > expected) {
                source.cancel();
                return ScanImageBuilder::kMismatch;
            }
            if (progress && !progress(std::int64_t(frame.size()), expected)) {
                source.cancel();
                return kScanCancelled;
            }
        }
        if (const auto refused = builder.endFrame(frame)) {
            source.cancel();
            return refused;
        }
        // A three-pass scan comes round again here for its next colour, with the same builder.
        if (format.lastFrame)
            break;
    }
    // The library wants the scan ended after the last frame too.
    source.cancel();
    return builder.build(out, dpi);
}

} // namespace morvane
