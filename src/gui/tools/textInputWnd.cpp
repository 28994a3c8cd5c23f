/*
 * Runs the modeless window in which text is typed and styled, previews that text on the canvas and
 * sends it to the document as one command. Changes of the controls end in refreshPreview, which
 * redraws while the preview box is checked; changes of face, size or style pass through
 * refreshFont first, so that the cached font is dropped. 実行 goes through accept: fields are
 * checked, settings saved, the preview removed, the text rendered afresh and sent, the window
 * closed. Two file-wide variables, the current window and the commit flag, decide whether
 * documents may run commands. The settings object outlives each window and seeds the next one.
 */
#include "gui/tools/textInputWnd.h"

#include "core/base/alignedImage.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/greyPixels.h"
#include "core/base/messageSink.h"
#include "core/base/planeArray.h"
#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerInfo.h"
#include "core/tools/freeTypeFace.h"
#include "gui/dialogs/selectionLoadSaveDlg.h"
#include "gui/doc/docSender.h"
#include "gui/doc/selectionSenders.h"
#include "gui/doc/zarelDoc.h"
#include "gui/tools/areaToolHost.h"
#include "gui/tools/toolCommon_p.h"
#include "gui/uiframe/numEdit.h"
#include "gui/view/zarelView.h"
#include "platform/cp932.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace morvane {

namespace {

// Does not own the window. The constructor sets it as its last step and endTextWindow clears it,
// so it is null while the controls are being built and loaded.
FontWnd *gWindow = nullptr;
// True only around the cmdPutText call in sendText. The window is still open at that moment, so
// without this flag blocksCommands would refuse the window's own command.
bool gCommitInProgress = false;

// Redraws the composite without the document's preview state, in every view.
constexpr std::uint32_t kRedrawPlain = 0x2;

// The smallest box holding both; an empty box adds nothing.
Box unite(const Box &a, const Box &b) {
    if (a.isEmpty())
        return b;
    return b.isEmpty() ? a : unionOfBoxes(a, b);
}

// The character sets a writing system of the font database stands for, as the text window
// lists them (Latin faces also cover the Turkish, Baltic and Central European sets).
struct CharsetOfSystem {
    QFontDatabase::WritingSystem system;
    // Unused slots hold -1, which fillCharsetList skips; 0 is a real character set and cannot
    // serve as the filler.
    std::int32_t charSets[4];
};
constexpr CharsetOfSystem kCharsets[] = {
    {QFontDatabase::Latin, {0, 162, 186, 238}},
    {QFontDatabase::Symbol, {2, -1, -1, -1}},
    {QFontDatabase::Japanese, {128, -1, -1, -1}},
    {QFontDatabase::Korean, {129, -1, -1, -1}},
    {QFontDatabase::SimplifiedChinese, {134, -1, -1, -1}},
    {QFontDatabase::TraditionalChinese, {136, -1, -1, -1}},
    {QFontDatabase::Greek, {161, -1, -1, -1}},
    {QFontDatabase::Vietnamese, {163, -1, -1, -1}},
    {QFontDatabase::Hebrew, {177, -1, -1, -1}},
    {QFontDatabase::Arabic, {178, -1, -1, -1}},
    {QFontDatabase::Cyrillic, {204, -1, -1, -1}},
    {QFontDatabase::Thai, {222, -1, -1, -1}},
};

// The file and face index fontconfig gives for a family and style.
bool fontFile(const std::string &family, bool bold, bool italic, std::string &path,
              std::int32_t &index) {
    // On failure path and index are left as the caller set them. The two substitution calls must
    // come before FcFontMatch, which expects a completed pattern. The match is the closest font
    // installed, not necessarily the family asked for, so an unknown family name usually still
    // yields a file.
    FcPattern *pattern = FcPatternCreate();
    if (pattern == nullptr)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return false;
    FcChar8 *file = nullptr;
    int faceIndex = 0;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (found) {
        // The string belongs to the match pattern, so it is copied here, before FcPatternDestroy
        // frees it.
        path = reinterpret_cast<const char *>(file);
        // A match without a face index counts as the first face in the file.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch)
            faceIndex = 0;
        index = faceIndex;
    }
    FcPatternDestroy(match);
    return found;
}

} // namespace

FontSettings &FontWnd::settings() {
    // One object for the whole run: each window loads from it and writes back to it, so references
    // to it stay valid after a window is gone.
    static FontSettings values;
    return values;
}

FontWnd *FontWnd::current() {
    return gWindow;
}

// With no window open this is false whatever the flag says. With one open it is true, except
// during the moment in which sendText hands over its request.
bool FontWnd::blocksCommands() {
    return gWindow != nullptr && !gCommitInProgress;
}

const char *FontWnd::charsetName(std::int32_t charSet) {
    // The names are UTF-8 and must go through QString::fromUtf8. An unlisted number gives null, so
    // a new number in kCharsets needs a name here too. Numbers such as 1, 77 and 255 have names
    // but are not in that table, so the list does not offer them.
    switch (charSet) {
    case 0:
        return "欧文";
    case 1:
        return "デフォルト";
    case 2:
        return "シンボル";
    case 77:
        return "MAC";
    case 128:
        return "日本語";
    case 129:
        return "ハングル";
    case 130:
        return "ハングル(JOHAB)";
    case 134:
        return "簡体字";
    case 136:
        return "繁体字";
    case 161:
        return "ギリシャ語";
    case 162:
        return "トルコ語";
    case 163:
        return "ベトナム語";
    case 177:
        return "ヘブライ語";
    case 178:
        return "アラビア語";
    case 186:
        return "バルト語";
    case 204:
        return "ロシア語";
    case 222:
        return "タイ語";
    case 238:
        return "東欧";
    case 255:
        return "OEM";
    default:
        return nullptr;
    }
}

bool FontWnd::showTextWindow(CZarelView *view, Point paperPoint, std::uint32_t colour,
                             std::uint8_t density, bool selection) {
    // An open window is reused when the view is the same or null: it keeps its text and choices
    // and moves to the new point. For a different view it is closed first, which clears gWindow at
    // once through closeEvent, although the object itself is deleted later.
    if (gWindow != nullptr) {
        if (view == nullptr || gWindow->view() == view) {
            gWindow->point_ = paperPoint;
            gWindow->showNormal();
            gWindow->activateWindow();
            gWindow->refreshPreview();
            return true;
        }
        closeTextWindow();
    }
    if (view == nullptr || view->document() == nullptr || view->document()->paper() == nullptr) {
        AreaTools::host().beep();
        return false;
    }
    // No pointer needs keeping here: the constructor registers the window in gWindow, and
    // WA_DeleteOnClose makes Qt delete it after it closes.
    auto *window = new FontWnd(view, paperPoint, colour, density, selection);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // The user types next: the window takes the keyboard from the paper that was clicked,
    // also where no window manager hands it over.
    window->activateWindow();
    threadSink().info("FontWnd: created.\n");
    return true;
}

void FontWnd::closeTextWindow() {
    gCommitInProgress = false;
    if (gWindow != nullptr)
        gWindow->close();
}

FontWnd::FontWnd(CZarelView *view, Point paperPoint, std::uint32_t colour, std::uint8_t density,
                 bool selection)
    : QDialog(view), view_(view), point_(paperPoint), colour_(colour), density_(density),
      selection_(selection) {
    setWindowTitle(QString::fromUtf8(selection ? "文字選択" : "文字入力"));
    setModal(false);
    // The order matters. loadSettings writes into the controls, so they must exist; pinMinimumSize
    // measures the natural size before place applies the remembered one.
    buildControls();
    loadSettings();
    pinMinimumSize();
    place();
    // The user types the text first.
    textEdit->setFocus();
    gWindow = this;
}

CZarelView *FontWnd::view() const {
    return view_;
}

FontWnd::~FontWnd() {
    // Does the work for a window destroyed without a close event. After a normal close it changes
    // nothing, since the preview is already off and gWindow no longer points here.
    endTextWindow();
    threadSink().info("FontWnd: destroyed.\n");
}

void FontWnd::pinMinimumSize() {
    // The size the window takes at its first opening in the run, before a remembered size
    // applies, is the smallest it can be made for the rest of the run.
    static const QSize firstSize = [this] {
        adjustSize();
        return size();
    }();
    // Qt keeps later sizes at or above this minimum, including the saved one that place passes to
    // resize.
    setMinimumSize(firstSize);
}

void FontWnd::place() {
    // Without a place of its own the dialog opens centred over the view that opened it.
    const Box &saved = settings().placement;
    if (saved.isEmpty())
        return;
    resize(saved.w, saved.h);
    move(saved.x, saved.y);
}

void FontWnd::endTextWindow() {
    clearPreview();
    // A closed window is deleted later, when a new one may already be registered. The test keeps
    // the old destructor from unregistering the new window or overwriting the saved placement.
    if (gWindow == this) {
        // The next window of the run, and of the next run, opens where this one closes.
        settings().placement = {x(), y(), width(), height()};
        gWindow = nullptr;
        gCommitInProgress = false;
    }
}

void FontWnd::closeEvent(QCloseEvent *event) {
    endTextWindow();
    // Accepted here: the dialog's own close handling would call reject(), which closes again
    // and, finding the window still shown during that close, would keep it open.
    event->accept();
}

void FontWnd::buildControls() {
    auto *grid = new QGridLayout(this);
    faceList = new QComboBox(this);
    charsetList = new QComboBox(this);
    auto spin = [this](std::int32_t lo, std::int32_t hi, std::int32_t value) {
        // The range is set before the value because a spin box clamps a value to the range it has
        // at that time.
        auto *s = new QSpinBox(this);
        s->setRange(lo, hi);
        s->setValue(value);
        return s;
    };
    sizeEdit = spin(5, 1000, 12);
    spacingEdit = spin(-1000, 1000, 0);
    leadingEdit = spin(-1000, 1000, 0);
    italicBox = new QCheckBox(QString::fromUtf8("イタリック(&I)"), this);
    boldBox = new QCheckBox(QString::fromUtf8("ボールド(&B)"), this);
    verticalBox = new QCheckBox(QString::fromUtf8("縦書き(&V)"), this);
    textEdit = new QPlainTextEdit(this);
    previewBox = new QCheckBox(QString::fromUtf8("プレビュー(&P)"), this);
    useFontBox = new QCheckBox(QString::fromUtf8("選択フォントで表示(&E)"), this);
    okButton = new QPushButton(QString::fromUtf8("実行"), this);
    cancelButton = new QPushButton(QString::fromUtf8("キャンセル"), this);
    // Enter in a numeric field triggers 実行, while in the text box it starts a new line.
    okButton->setDefault(true);
    // The canvas preview needs a paper to show it on.
    previewBox->setEnabled(view_ != nullptr && view_->document() != nullptr &&
                           view_->document()->paper() != nullptr);

    // The buddy makes the letter after & in the label a shortcut that moves the focus to the
    // field.
    const auto label = [this](const char *text, QWidget *field) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(field);
        return l;
    };
    grid->addWidget(label("フォント(&F)", faceList), 0, 0);
    grid->addWidget(faceList, 0, 1, 1, 3);
    grid->addWidget(charsetList, 0, 4);
    grid->addWidget(label("サイズ(&S)", sizeEdit), 1, 0);
    grid->addWidget(sizeEdit, 1, 1);
    grid->addWidget(label("字間(&C)", spacingEdit), 1, 2);
    grid->addWidget(spacingEdit, 1, 3);
    grid->addWidget(label("行間(&L)", leadingEdit), 1, 4);
    grid->addWidget(leadingEdit, 1, 5);
    grid->addWidget(italicBox, 2, 0, 1, 2);
    grid->addWidget(boldBox, 2, 2, 1, 2);
    grid->addWidget(verticalBox, 2, 4, 1, 2);
    grid->addWidget(textEdit, 3, 0, 1, 6);
    grid->addWidget(previewBox, 4, 0, 1, 2);
    grid->addWidget(useFontBox, 4, 2, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    grid->addLayout(buttons, 5, 0, 1, 6);
    // Only the text row stretches, so extra window height goes to the text box.
    grid->setRowStretch(3, 1);

    connect(okButton, &QPushButton::clicked, this, &FontWnd::accept);
    connect(cancelButton, &QPushButton::clicked, this, &FontWnd::reject);
    connect(faceList, &QComboBox::currentIndexChanged, this, [this] { onFaceChanged(); });
    // These controls change the font or its look, so they go through refreshFont, which discards
    // the opened font. Spacing and line spacing only move glyphs; they call refreshPreview
    // directly and keep the font open.
    for (QCheckBox *box : {italicBox, boldBox, useFontBox, verticalBox})
        connect(box, &QCheckBox::toggled, this, [this] { refreshFont(); });
    connect(sizeEdit, &QSpinBox::valueChanged, this, [this] { refreshFont(); });
    connect(charsetList, &QComboBox::currentIndexChanged, this, [this] { refreshFont(); });
    for (QSpinBox *edit : {spacingEdit, leadingEdit})
        connect(edit, &QSpinBox::valueChanged, this, [this] { refreshPreview(); });
    connect(textEdit, &QPlainTextEdit::textChanged, this, [this] { refreshPreview(); });
    connect(previewBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            showPreview();
        else
            clearPreview();
    });
}

void FontWnd::fillFaceList() {
    // Without the blocker, clearing and filling the list would run onFaceChanged for faces nobody
    // chose.
    const QSignalBlocker block(faceList);
    faceList->clear();
    // Names starting with "@" are left out because logFont adds that prefix itself when vertical
    // writing is on.
    for (const QString &family : QFontDatabase::families())
        if (!family.startsWith(QLatin1Char('@')) && faceList->findText(family) < 0)
            faceList->addItem(family);
}

void FontWnd::fillCharsetList(const QString &face) {
    charsetList->clear();
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(face);
    for (const CharsetOfSystem &c : kCharsets) {
        if (!systems.contains(c.system))
            continue;
        for (std::int32_t set : c.charSets)
            if (set >= 0 && charsetList->findData(set) < 0)
                charsetList->addItem(QString::fromUtf8(charsetName(set)), set);
    }
    // A face with no listed writing system still gets one entry carrying 0, so logFont and
    // saveSettings have a number to read.
    if (charsetList->count() == 0) {
        charsetList->addItem(QStringLiteral("-"), 0);
        charsetList->setCurrentIndex(0);
        return;
    }
    // Falls back from the saved set to 0, then to the first entry. The default setting 1 is in no
    // row of kCharsets: a face with Latin then selects 0, and a face with Japanese alone gets -1
    // from both searches and selects entry 0, which is 128.
    std::int32_t index = charsetList->findData(settings().charSet);
    if (index < 0)
        index = charsetList->findData(0);
    charsetList->setCurrentIndex(std::max(index, 0));
}

void FontWnd::onFaceChanged() {
    const QString face = faceList->currentText();
    fillCharsetList(face);
    // Vertical writing needs a face that sets Japanese (the "@" faces are its vertical forms).
    const bool verticalOk = QFontDatabase::writingSystems(face).contains(QFontDatabase::Japanese);
    verticalBox->setEnabled(verticalOk);
    // Disabling a check box does not uncheck it, and the rest of the code reads only isChecked, so
    // the mark has to be removed as well.
    if (!verticalOk)
        verticalBox->setChecked(false);
    refreshFont();
}

void FontWnd::refreshFont() {
    QFont shown = font();
    if (useFontBox->isChecked()) {
        shown = QFont(faceList->currentText());
        // The limit of 200 holds for the text box only. A size of 1000 is shown there at 200
        // pixels but is still opened at 1000 by openFont.
        shown.setPixelSize(std::clamp(sizeEdit->value(), 5, 200));
        shown.setBold(boldBox->isChecked());
        shown.setItalic(italicBox->isChecked());
    }
    textEdit->setFont(shown);
    // Must come before refreshPreview, which would otherwise draw with the font opened for the
    // previous choice.
    previewFont_.reset();
    refreshPreview();
}

void FontWnd::loadSettings() {
    const FontSettings &s = settings();
    fillFaceList();
    std::int32_t face = faceList->findText(QString::fromStdString(s.faceName));
    if (face < 0)
        face = faceList->findText(font().family());
    {
        // Blocked because onFaceChanged is called by hand further down, once size, style and text
        // are in place.
        const QSignalBlocker block(faceList);
        faceList->setCurrentIndex(std::max(face, 0));
    }
    // The sign is dropped, so a stored -24 loads as 24; a stored 0 becomes 5.
    sizeEdit->setValue(std::clamp(std::abs(s.size), 5, 1000));
    spacingEdit->setValue(std::clamp(s.spacing, -1000, 1000));
    leadingEdit->setValue(std::clamp(s.leading, -1000, 1000));
    boldBox->setChecked(s.bold);
    italicBox->setChecked(s.italic);
    useFontBox->setChecked(s.useFont);
    textEdit->setPlainText(QString::fromStdString(s.text));
    onFaceChanged();
    // Has to follow onFaceChanged, which decides whether the face allows vertical writing and
    // enables the box accordingly.
    verticalBox->setChecked(s.vertical && verticalBox->isEnabled());
    // Comes last so that the preview is drawn from the finished settings; until then the box is
    // unchecked and the refreshes set off by the lines above do nothing.
    previewBox->setChecked(s.preview && previewBox->isEnabled());
}

void FontWnd::saveSettings() {
    // Called only from accept, so キャンセル drops the changes. The placement is not stored here:
    // endTextWindow records it at every close.
    FontSettings &s = settings();
    s.faceName = faceList->currentText().toStdString();
    s.charSet = charsetList->currentData().toInt();
    s.size = sizeEdit->value();
    s.spacing = spacingEdit->value();
    s.leading = leadingEdit->value();
    s.bold = boldBox->isChecked();
    s.italic = italicBox->isChecked();
    s.vertical = verticalBox->isChecked();
    s.useFont = useFontBox->isChecked();
    s.preview = previewBox->isChecked();
    s.text = textEdit->toPlainText().toStdString();
}

LogFont FontWnd::logFont() const {
    LogFont f;
    // Negative by the LOGFONT convention, where a negative height means the character height
    // rather than the cell height: size 12 gives -12.
    f.height = -sizeEdit->value();
    f.weight = boldBox->isChecked() ? LogFont::kBold : LogFont::kNormal;
    f.italic = italicBox->isChecked() ? 1 : 0;
    // The character set travels only in this record; openFont does not use it, so it has no effect
    // on the rendered glyphs.
    f.charset = static_cast<std::uint8_t>(charsetList->currentData().toInt());
    f.face = utf8ToCp932(faceList->currentText().toStdString());
    if (verticalBox->isChecked())
        f.face = "@" + f.face;
    // Cut after the "@" is added, so that the prefix counts towards the limit.
    f.face.resize(cp932FitLength(f.face, LogFont::kFaceLimit));
    return f;
}

std::string FontWnd::cp932Text() const {
    std::string text;
    // Works on UTF-8 bytes, where no byte of a multi-byte character equals '\n', so a character
    // cannot be split. "a", newline, "b" grows from 3 bytes to 4 before the conversion.
    for (const char c : textEdit->toPlainText().toStdString()) {
        if (c == '\n')
            text += "\r\n";
        else
            text += c;
    }
    return utf8ToCp932(text);
}

std::unique_ptr<GlyphSource> FontWnd::openFont() const {
    // Opens a new font object on each call and gives it to the caller. previewFont keeps one for
    // reuse, while sendText opens its own and drops it on return.
    std::string path;
    std::int32_t index = 0;
    if (!fontFile(faceList->currentText().toStdString(), boldBox->isChecked(),
                  italicBox->isChecked(), path, index))
        return nullptr;
    auto face = std::make_unique<FreeTypeFace>();
    if (!face->open(path, index, sizeEdit->value(), boldBox->isChecked(), italicBox->isChecked(),
                    verticalBox->isChecked()))
        return nullptr;
    return face;
}

bool FontWnd::checkFields() {
    const struct {
        QSpinBox *field;
        const char *name;
    } fields[] = {{sizeEdit, "サイズ"}, {spacingEdit, "字間"}, {leadingEdit, "行間"}};
    for (const auto &f : fields) {
        // The box keeps its last good value while its text is one it cannot take yet (3 in a
        // field of 5 to 1000): the text, not that value, is what the user asked for.
        bool number = false;
        // Blank or non-numeric text leaves number false and is reported like a value out of range.
        // With 3 typed as the size, value() may still say 12, but typed is 3, below the minimum of
        // 5, so the warning appears.
        const int typed = f.field->cleanText().toInt(&number);
        if (number && typed >= f.field->minimum() && typed <= f.field->maximum())
            continue;
        threadSink().warning(numberRangeMessage(f.name, std::to_string(f.field->minimum()),
                                                std::to_string(f.field->maximum())),
                             this);
        f.field->setFocus(Qt::OtherFocusReason);
        f.field->selectAll();
        return false;
    }
    return true;
}

void FontWnd::accept() {
    // A failed check returns before anything is saved or sent. Past this point the window closes
    // whatever commit returns, for instance when the text is empty.
    if (!checkFields())
        return;
    saveSettings();
    commit();
    close();
}

void FontWnd::reject() {
    // Goes through close so that closeEvent runs endTextWindow; closeEvent does not call reject in
    // turn, so the two do not loop.
    close();
}

bool FontWnd::commit() {
    // Neither checks the fields nor saves the settings; accept does both before calling this.
    // Colour and density are read again here, replacing what the preview last used, and a text
    // selection takes 100 percent instead of the tool's opacity.
    clearPreview();
    const AreaToolConfig &c = AreaTools::config();
    colour_ = AreaTools::host().foreground();
    density_ = ToolCommon::percentToAlpha(selection_ ? 100 : c.textOpaque);
    return sendText();
}

TextSetting FontWnd::textSetting(std::uint8_t density) const {
    TextSetting setting;
    setting.origin = point_;
    setting.charSpacing = spacingEdit->value();
    setting.lineSpacing = leadingEdit->value();
    setting.density = density;
    return setting;
}

bool FontWnd::sendText() {
    CZarelView *v = view_;
    if (v == nullptr || v->document() == nullptr || v->document()->paper() == nullptr)
        return false;
    const std::string text = cp932Text();
    if (text.empty())
        return false;
    const std::unique_ptr<GlyphSource> font = openFont();
    DocSender *doc = AreaTools::senderOf(*v);
    if (font == nullptr || doc == nullptr) {
        AreaTools::host().beep();
        return false;
    }
    PaperIF &m = doc->manager();
    AlignedImage coverage{1};
    // The image covers the whole paper, so the clicked paper pixel serves directly as the text
    // origin in textSetting.
    if (!coverage.create8u(m.paperSize()))
        return false;
    // Cleared through row(y) rather than in one run, because the distance between rows is rowStep,
    // which need not equal the width.
    for (std::int32_t y = 0; y < coverage.height; ++y)
        std::fill_n(coverage.row(y), coverage.width, 0);
    CoveragePlane plane{coverage.row(0), coverage.width, coverage.height,
                        static_cast<std::int32_t>(coverage.rowStep)};
    const TextRenderResult drawn = renderText(*font, text, textSetting(density_), &plane);
    // Text that yields no glyph sends nothing, so no command is issued for it.
    if (drawn.glyphs == 0)
        return false;
    std::uint8_t combine = 2;
    // The user is asked how to combine only when a selection already exists; cancelling that
    // dialog abandons the text. Otherwise the preset value is sent.
    if (selection_ && m.hasSelection(nullptr)) {
        SelectionIODlg dialog(v, &m);
        if (!dialog.runFixed(QString::fromUtf8("文字選択範囲の作成"), QString::fromUtf8("文字選択"),
                             QString::fromUtf8("選択範囲")))
            return false;
        combine = SelectionIODlg::operationOf(dialog.method);
    }
    // image points to coverage and the request points to image, so both locals must stay alive
    // until cmdPutText has returned.
    AlignedImageBMPIF image{&coverage};
    TextImageRequest request;
    request.layer = m.activeLayer();
    request.mask = m.currentMask();
    // Fixed point with 16 fraction bits: a click at (10, 20) is sent as (655360, 1310720).
    request.position = {point_.x * 65536, point_.y * 65536};
    request.colour = colour_;
    request.alpha = density_;
    request.font = logFont();
    // A negative spacing wraps into 16 bits: -5 is sent as 65531.
    request.charSpacing = static_cast<std::uint16_t>(spacingEdit->value());
    request.lineSpacing = static_cast<std::uint16_t>(leadingEdit->value());
    // Converted back from the CP932 text that was rendered, so the request carries the same
    // characters the glyphs were drawn from, not the raw contents of the text box.
    request.text = cp932ToUtf8(text);
    request.rect = drawn.rect;
    request.image = &image;
    request.asSelection = selection_;
    request.combineMode = combine;
    // Raised only for the call itself. No return may be placed between the two assignments, or
    // commands would stay allowed while the window is open.
    gCommitInProgress = true;
    const bool sent = SelectionSenders(*doc).cmdPutText(request);
    gCommitInProgress = false;
    return sent;
}

// --- the canvas preview -----------------------------------------------------------------------

void FontWnd::setColour(std::uint32_t colour) {
    // Keeps the low 24 bits, so 0xFF123456 becomes 0x123456.
    colour_ = colour & 0xFFFFFF;
    refreshPreview();
}

void FontWnd::setDensity(std::uint8_t density) {
    density_ = density;
    refreshPreview();
}

void FontWnd::refreshPreview() {
    if (previewBox != nullptr && previewBox->isChecked())
        showPreview();
}

GlyphSource *FontWnd::previewFont() {
    // A failed open leaves the pointer null, so the next preview tries again.
    if (previewFont_ == nullptr)
        previewFont_ = openFont();
    return previewFont_.get();
}

bool FontWnd::showPreview() {
    CZarelView *v = view_;
    CZarelDoc *doc = v != nullptr ? v->document() : nullptr;
    if (doc == nullptr || doc->paper() == nullptr || !doc->paperIF().isValid())
        return false;
    PaperIF &paper = doc->paperIF();
    const Box paperBox = Box::fromSize(doc->paperIF().paperSize());
    if (previewPlane_ == nullptr)
        previewPlane_ = std::make_unique<PlaneArray1>();
    // A plane of another size cannot serve a changed paper. It is made anew and zeroed, and
    // lastRect_ is emptied because the box it described went with the old plane.
    if (!previewPlane_->isValid() || !(previewPlane_->box() == paperBox)) {
        if (!previewPlane_->create(paperBox, true))
            return false;
        previewPlane_->fill(0);
        lastRect_ = {};
    } else if (!lastRect_.isEmpty()) {
        previewPlane_->fillBox(lastRect_, 0, 1);
    }
    Channel *plane = previewPlane_->entryAt(0);
    GlyphSource *font = previewFont();
    Box drawn{};
    const std::string text = cp932Text();
    if (plane != nullptr && font != nullptr && !text.empty()) {
        CoveragePlane target{plane->getPixelPtr(0, 0), plane->width, plane->height, plane->stride};
        // Drawn at full density; the real density goes to previewText as a separate value.
        const TextRenderResult result = renderText(*font, text, textSetting(255), &target);
        if (result.glyphs > 0)
            drawn = result.rect;
    }
    // A cleared text takes the old preview off; nothing shown and nothing typed is no work.
    Box redraw = unite(drawn, lastRect_);
    // Replaced only after redraw has been computed, because redraw needs the old box too. If the
    // text shrinks from 80 to 60 pixels wide at the same origin, the union is still 80 wide and
    // the last 20 pixels are repainted.
    lastRect_ = drawn;
    if (redraw.isEmpty())
        return false;
    std::uint32_t colour = colour_;
    std::uint32_t density = density_;
    LayerInfo info;
    if (paper.layerInfo(paper.activeLayer(), info) && info.type == kLayerTypeSingleColor) {
        // A single-colour layer shows its own colour, as dense as the foreground is dark.
        density = 255 - greyOfPixel(colour);
        // Must follow the density line, which still reads the foreground from colour: a grey of 0
        // gives density 255, a grey of 200 gives 55.
        colour = info.color & 0xFFFFFF;
    }
    // Grows with every preview until clearPreview empties it, so one redraw there covers all the
    // places the text has been shown.
    shownRect_ = unite(shownRect_, redraw);
    previewShown_ = true;
    return doc->previewText(paper.layerCount() - 1, nullptr, previewPlane_.get(), colour, density,
                            redraw);
}

void FontWnd::clearPreview() {
    // Called when the box is unchecked, before a commit and at the end of the window; a repeated
    // call stops here.
    if (!previewShown_)
        return;
    previewShown_ = false;
    // Copied before the member is emptied, as the redraw at the end still needs it.
    const Box area = shownRect_;
    shownRect_ = {};
    lastRect_ = {};
    // view_ is a QPointer and turns null once the view is destroyed, in which case there is
    // nothing left to redraw.
    CZarelView *v = view_;
    CZarelDoc *doc = v != nullptr ? v->document() : nullptr;
    if (doc == nullptr)
        return;
    // Dropped before updateViews so that the views repaint the area without the text.
    doc->preview.reset();
    if (!area.isEmpty())
        doc->updateViews(area, kRedrawPlain);
}

} // namespace morvane
