#pragma once

class QDialog;
class QDialogButtonBox;

namespace morvane {

// The "OK" and "キャンセル" buttons of a dialog: OK is the default button and calls the slot
// accept of dialog (which a dialog overrides to check its fields), Cancel rejects.
QDialogButtonBox *makeOkCancel(QDialog &dialog, const char *okText = "OK");

} // namespace morvane
