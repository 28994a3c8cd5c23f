#include "gui/scan/scanAcquire.h"

#include "core/base/appException.h"
#include "core/base/bmp.h"
#include "core/base/messageSink.h"
#include "gui/base/answeringWait.h"
#include "gui/scan/saneScanner.h"
#include "gui/scan/scanOptionsDialog_p.h"

#include <QApplication>
#include <QInputDialog>
#include <QProgressDialog>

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
    const std::int32_t result =
        runScan(source, lastSettings().dpi, out, [&](std::int64_t done, std::int64_t expected) {
            if (expected > 0)
                progress.setValue(static_cast<int>(done * 1000 / expected));
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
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
