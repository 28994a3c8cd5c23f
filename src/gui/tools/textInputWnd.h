#pragma once

#include "core/base/box.h"
#include "core/cmd/textBodies.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace morvane {

class CZarelView;
class GlyphSource;
class PlaneArray1;
struct TextSetting;

// The text tools' font settings, kept in the profile between uses; the text itself stays in
// memory for the run.
struct FontSettings {
    std::string faceName;
    std::int32_t charSet = 1;
    std::int32_t size = 12;
    std::int32_t spacing = 0;
    std::int32_t leading = 0;
    bool bold = false;
    bool italic = false;
    bool vertical = false;
    bool useFont = false;
    bool preview = false;
    std::string text;
    // Where the window stood and how large it was when it last closed (screen pixels); an
    // empty box: it opens centred over its view at its own size.
    Box placement;
};

// The text input window: the modeless dialog ("文字入力", or "文字選択" for the text selection
// tool) in which the user types the text and picks its face, character set, size, spacing,
// line spacing, italic, bold and vertical writing; 実行 renders the text into a coverage image
// at the clicked paper pixel and sends it to the view's document as one command. At most one
// exists; while it does, the documents refuse other commands.
class FontWnd : public QDialog {
    Q_OBJECT

public:
    FontWnd(CZarelView *view, Point paperPoint, std::uint32_t colour, std::uint8_t density,
            bool selection);
    ~FontWnd() override;

    static FontSettings &settings();
    // The one window, or null.
    static FontWnd *current();
    // A document may not run commands now: the window is open and is not sending its text.
    static bool blocksCommands();
    // Opens the window for a view at a paper pixel, or moves the open one there; a window of
    // another view is closed first. False when none could be made.
    static bool showTextWindow(CZarelView *view, Point paperPoint, std::uint32_t colour,
                               std::uint8_t density, bool selection);
    // Closes the window (leaving the mode, a view going away).
    static void closeTextWindow();

    CZarelView *view() const;
    Point point() const { return point_; }

    // The LOGFONTA record of the current choice (the face "@..." for vertical writing).
    LogFont logFont() const;
    // The typed text as CP932 with CR LF line ends.
    std::string cp932Text() const;
    // The chosen font opened at the chosen size; null when the face's file cannot be read.
    std::unique_ptr<GlyphSource> openFont() const;
    // 実行: the values checked, saved, the text sent; false when nothing was sent.
    bool commit();

    // The foreground colour and the text density (0..255) changed elsewhere; a shown preview
    // takes them at once. The text sent by 実行 reads both anew.
    void setColour(std::uint32_t colour);
    void setDensity(std::uint8_t density);
    // The canvas shows the typed text now, and where (paper pixels, all previews since it
    // was switched on).
    bool previewShown() const { return previewShown_; }
    Box previewArea() const { return shownRect_; }

    // Controls, by the ids of the window's layout.
    QComboBox *faceList = nullptr;      // 1073
    QComboBox *charsetList = nullptr;   // 1074
    QSpinBox *sizeEdit = nullptr;       // 1075
    QSpinBox *spacingEdit = nullptr;    // 1076
    QSpinBox *leadingEdit = nullptr;    // 1077
    QPlainTextEdit *textEdit = nullptr; // 1078
    QCheckBox *italicBox = nullptr;     // 1079
    QCheckBox *boldBox = nullptr;       // 1080
    QCheckBox *useFontBox = nullptr;    // 1081
    QCheckBox *previewBox = nullptr;    // 1082
    QCheckBox *verticalBox = nullptr;   // 1083
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

    // The names of the character sets offered for a face (0 "欧文", 128 "日本語", ...).
    static const char *charsetName(std::int32_t charSet);

public slots:
    // 実行: a field outside its range is named with the range and the window stays open.
    void accept() override;
    void reject() override;

protected:
    // The window stops being the program's text window as soon as it closes; every close
    // (実行, キャンセル, Escape, the tool) ends it.
    void closeEvent(QCloseEvent *event) override;

private:
    // Each numeric field's text against its range; false (after the warning) at the first
    // that lies outside.
    bool checkFields();
    // The window stops being the program's text window: its preview leaves the canvas.
    void endTextWindow();
    // Keeps the window at least as large as the first one of the run opened.
    void pinMinimumSize();
    // Where the last window of the run closed, with its size (the saved settings' placement).
    void place();
    void buildControls();
    void loadSettings();
    void saveSettings();
    void fillFaceList();
    void fillCharsetList(const QString &face);
    void onFaceChanged();
    void refreshFont();
    // The window's point and spacings with the given density (0..255).
    TextSetting textSetting(std::uint8_t density) const;
    bool sendText();
    // Renders the text at the window's point into the preview plane and shows it on the
    // canvas over every layer; the area of the previous preview is redrawn with it.
    bool showPreview();
    // Takes the preview off the canvas.
    void clearPreview();
    // The preview follows a change of the text or its look while プレビュー is on.
    void refreshPreview();
    // The font of the current choice, opened once per change of face, size or style.
    GlyphSource *previewFont();

    QPointer<CZarelView> view_;
    Point point_;
    std::uint32_t colour_;
    std::uint8_t density_;
    bool selection_;
    std::unique_ptr<PlaneArray1> previewPlane_;
    std::unique_ptr<GlyphSource> previewFont_;
    Box shownRect_{};
    Box lastRect_{};
    bool previewShown_ = false;
};

} // namespace morvane
