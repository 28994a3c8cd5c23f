#pragma once

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace morvane {

// The texts of the labels under root that carry a mnemonic ("名前(&N)") but no buddy: such a
// label shows its "&" and its key does nothing.
inline QStringList labelsWithoutBuddy(const QWidget &root) {
    QStringList found;
    for (const QLabel *label : root.findChildren<QLabel *>()) {
        const QString text = label->text();
        const qsizetype amp = text.indexOf(u'&');
        const bool mnemonic = amp >= 0 && amp + 1 < text.size() && text[amp + 1] != u'&';
        if (mnemonic && label->buddy() == nullptr)
            found << text;
    }
    return found;
}

} // namespace morvane
