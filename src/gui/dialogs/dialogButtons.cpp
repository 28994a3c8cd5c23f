/*
 * Builds the shared OK and Cancel row and wires it to a dialog, which owns the box as its child;
 * the caller still has to add it to a layout.
 */
#include "gui/dialogs/dialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace morvane {

QDialogButtonBox *makeOkCancel(QDialog &dialog, const char *okText) {
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    box->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8(okText));
    box->button(QDialogButtonBox::Ok)->setDefault(true);
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    // accept is virtual, so connecting the base class's slot still runs a dialog's override.
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return box;
}

} // namespace morvane
