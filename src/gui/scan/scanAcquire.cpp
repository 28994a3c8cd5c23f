#include "gui/scan/scanAcquire.h"

#include "core/base/appException.h"
#include "core/base/bmp.h"
#include "core/base/messageSink.h"
#include "gui/base/answeringWait.h"
#include "gui/scan/saneScanner.h"
#include "gui/scan/scanOptionsDialog_p.h"

#include <QInputDialog>
#include <QProgressDialog>

#include <atomic>
#include <future>
#include <limits>

namespace morvane {

namespace {

constexpr std::int32_t kScannerNotFound = 12;

// The settings of the last scan, offered again for the next one.
ScanSettings &lastSettings() {
    static ScanSettings settings;
    return settings;
}

bool notFound() {
    threadSink().warning(AppException::messageOf(kScannerNotFound));
    return false;
}

// The device the user picks; empty when cancelled.
std::string chooseDevice(QWidget *parent, const std::vector<ScannerDevice> &devices) {
    if (devices.size() == 1)
        return devices.front().name;
    QStringList labels;
    for (const ScannerDevice &device : devices)
        labels << QString::fromStdString(device.label());
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent, QStringLiteral("スキャナの選択"),
                                                 QStringLiteral("スキャナ"), labels, 0, false, &ok);
    const auto at = labels.indexOf(chosen);
    return ok && at >= 0 ? devices[static_cast<std::size_t>(at)].name : std::string();
}

std::string scanFailure(std::int32_t result, const ScannerSource &source) {
    switch (result) {
    case kScanFailed:
        return source.error();
    case ScanImageBuilder::kShortFrame:
        return "スキャナから送られた画像が途中で終わりました。";
    case ScanImageBuilder::kNoMemory:
        return "メモリが足りないため、スキャンした画像を作れません。";
    default:
        return "スキャナから送られた画像の形式を読み取れません。";
    }
}

// Runs the scan on a thread of its own: the library may hold a start or a read for seconds (a
// lamp warming up, a device on the network) while the window keeps answering, the progress
// follows what was read and its Cancel is heard.
std::int32_t scanBeside(QProgressDialog &progress, ScannerSource &source, std::int32_t dpi,
                        BMP &out) {
    std::atomic<std::int64_t> read{0}, expected{0};
    std::atomic<bool> cancelled{false};
    std::future<std::int32_t> result = std::async(std::launch::async, [&] {
        return runScan(source, dpi, out, [&](std::int64_t done, std::int64_t whole) {
            read = done;
            expected = whole;
            return !cancelled;
        });
    });
    turnEventLoopUntil(
        [&] {
            if (expected > 0)
                progress.setValue(static_cast<int>(read * 1000 / expected));
            cancelled = cancelled || progress.wasCanceled();
            return result.wait_for(std::chrono::milliseconds::zero()) == std::future_status::ready;
        },
        QEventLoop::AllEvents);
    return result.get();
}

} // namespace

bool acquireFromScanner(QWidget *parent, ScannerSource &source, BMP &out) {
    // The library's search asks every bus and the network and may take seconds, as may opening
    // a device on the network: both run beside the windows, which answer meanwhile.
    std::vector<ScannerDevice> listed;
    if (!runAnswering([&] { return source.devices(listed); }))
        return notFound();
    const std::vector<ScannerDevice> devices = choosableDevices(listed);
    if (devices.empty())
        return notFound();
    const std::string name = chooseDevice(parent, devices);
    if (name.empty() || !runAnswering([&] { return source.open(name); }))
        return notFound();
    ScanOptionsDialog options(source.modes(), lastSettings(), parent);
    if (options.exec() != QDialog::Accepted) {
        source.close();
        return false;
    }
    lastSettings() = options.settings();
    source.apply(lastSettings());

    QProgressDialog progress(QStringLiteral("スキャン中..."), QStringLiteral("キャンセル"), 0, 1000,
                             parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    const std::int32_t result = scanBeside(progress, source, lastSettings().dpi, out);
    progress.reset();
    source.close();
    if (result == 0)
        return true;
    if (result != kScanCancelled)
        threadSink().warning(scanFailure(result, source));
    return false;
}

bool scannerAvailable() {
    return SaneScanner::available();
}

} // namespace morvane
