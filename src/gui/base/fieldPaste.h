#pragma once

#include <QClipboard>
#include <QString>

class QAbstractSpinBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTextEdit;

namespace morvane {

// Where the text fields take the text they paste. On X the desktop's clipboard answers a
// question about another program's data only once that program does, so a field that asks it
// (Qt's own context menu, paste keys and middle click) hangs with an owner that never answers.
// The program's source knows what the clipboard holds without asking and waits for the data
// at most once, for a bounded time, under the busy cursor, the windows answering meanwhile.
class FieldPasteSource {
public:
    virtual ~FieldPasteSource() = default;
    // Whether the clipboard holds text, as last learnt: never waits.
    virtual bool hasText() = 0;
    // The text a paste inserts: the clipboard's (Clipboard) or the X selection's (Selection);
    // empty when there is none or its owner did not answer.
    virtual QString text(QClipboard::Mode mode) = 0;
};

// The installed source; without one the desktop's clipboard, asked directly.
FieldPasteSource &fieldPasteSource();
// Makes source the one the fields use (null: the desktop's clipboard again).
void setFieldPasteSource(FieldPasteSource *source);

// The context menu of a text field as the toolkit builds it (undo, redo, cut, copy, paste,
// delete, select all), with paste enabled from the source's kept answer, so that it opens at
// once. The caller shows it; it deletes itself when closed.
QMenu *fieldContextMenu(QLineEdit *field);
QMenu *fieldContextMenu(QPlainTextEdit *field);
QMenu *fieldContextMenu(QTextEdit *field);
// A spin box's: its line's menu, select all taking the number without prefix and suffix, then
// step up and step down.
QMenu *fieldContextMenu(QAbstractSpinBox *box);
// Inserts the source's text in place of the field's selection; nothing without text.
void pasteIntoField(QLineEdit *field, QClipboard::Mode mode);
void pasteIntoField(QPlainTextEdit *field, QClipboard::Mode mode);
void pasteIntoField(QTextEdit *field, QClipboard::Mode mode);
// The line a spin box edits its number in.
QLineEdit *spinBoxLine(QAbstractSpinBox *box);

} // namespace morvane
