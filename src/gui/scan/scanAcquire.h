#pragma once

#include <QString>

class QWidget;

namespace morvane {

class BMP;
class ScannerSource;

// One picture from a scanner, for the File menu's "スキャナから開く(&I)...": the user chooses
// a device and the scan's settings, the scan runs under a progress dialog with Cancel. True
// with the picture in out. A missing device (none listed, none chosen, or it cannot be
// opened) shows the application's error 12; a scan that fails shows why. The source's device
// search, its opening and the scan run on threads of their own, one at a time.
bool acquireFromScanner(QWidget *parent, ScannerSource &source, BMP &out);

// The menu's enable test: whether a scanner library is there (asked once per run).
bool scannerAvailable();

} // namespace morvane
