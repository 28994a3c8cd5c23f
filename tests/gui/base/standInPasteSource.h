#pragma once

#include "gui/base/fieldPaste.h"

#include <QList>

namespace morvane {

// A source of pastes that knows whether it has text ("42") and counts what it is asked.
struct StandInPasteSource final : FieldPasteSource {
    bool text_ = false;
    int hasTextAsked = 0;
    QList<QClipboard::Mode> textAsked;

    bool hasText() override {
        ++hasTextAsked;
        return text_;
    }
    QString text(QClipboard::Mode mode) override {
        textAsked.append(mode);
        return text_ ? QStringLiteral("42") : QString();
    }
    void reset(bool withText) {
        text_ = withText;
        hasTextAsked = 0;
        textAsked.clear();
    }
};

} // namespace morvane
