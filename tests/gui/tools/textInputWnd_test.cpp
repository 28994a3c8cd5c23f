// The text tools: a click opens the text window at the paper pixel, 実行 renders the typed text
// with the chosen face and sends it as one command whose image is the rendered coverage.
#include "gui/tools/textInputWnd.h"

#include "core/app/colorSlots.h"
#include "core/blend/blendDispatch.h"
#include "core/cmd/cmdMngr.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/paper.h"
#include "core/tools/freeTypeFace.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/mnemonicLabels.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/layerSenders.h"
#include "gui/doc/zarelDoc.h"
#include "gui/modes/modeMngr.h"
#include "gui/settings/appProfile.h"
#include "gui/tools/areaToolHost.h"
#include "gui/toolwnd/colorWindows.h"
#include "gui/view/zarelView.h"
#include "platform/cpuLevel.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace morvane {
namespace {

struct NoFrame : ModeMngrHost {
    void selectToolInToolBox(ToolPair) override {}
    void rebuildToolOptions(std::int32_t) override {}
    std::vector<ModeChangeTarget *> allViews() override { return {}; }
};

class RecordingSender : public DocumentSender {
public:
    using DocumentSender::DocumentSender;
    struct Sent {
        std::uint8_t group, code;
        std::vector<std::uint8_t> body, extra;
    };
    bool sendCommand(const CmdParam &command, Stamp stamp) override {
        Sent s{command.group, command.code, {}, {}};
        if (command.body)
            s.body.assign(command.body, command.body + command.bodyLength);
        if (command.extra)
            s.extra.assign(command.extra, command.extra + command.extraLength);
        sent.push_back(s);
        return DocumentSender::sendCommand(command, stamp);
    }
    std::vector<Sent> sent;
};

const char *const kFaceFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

class TextToolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        guiTestApp();
        initBlendEngine(detectCpuLevel());
        AreaTools::installHandlers();
    }
    static void TearDownTestSuite() {
        for (std::int32_t m : {2, 3, 5, 7, 8, 9, 10})
            resetModeHandlers(m);
    }
    void SetUp() override {
        AreaTools::config() = AreaToolConfig{};
        ASSERT_TRUE(modes.init({}));
        CZarelView::services() = {&modes, nullptr};
        modes.setHost(&frame);
        view = std::make_unique<CZarelView>(&doc);
        view->setFrameShape(QFrame::NoFrame);
        view->resize(300, 240);
        view->show();
        ASSERT_TRUE(doc.newPaper({200, 160}));
        view->refreshLayout();
        sender = std::make_unique<RecordingSender>(doc);
        AreaTools::setSenderProvider([this](CZarelView &) { return sender.get(); });
        FontWnd::settings() = FontSettings{};
        FontWnd::settings().faceName = "IPAGothic";
        FontWnd::settings().size = 24;
    }
    void TearDown() override {
        FontWnd::closeTextWindow();
        QApplication::processEvents();
        AreaTools::setSenderProvider({});
        view.reset();
        CZarelView::services() = {};
    }
    void clickAt(std::int32_t x, std::int32_t y) {
        const QPoint p(view->renderer.paperPos.x + x, view->renderer.paperPos.y + y);
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, p, view->viewport()->mapToGlobal(p), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &e);
        }
    }
    void tool(std::int32_t sub) {
        modes.setModeValue(nullptr, {10, sub}, true, false);
        view->setMode(10);
    }
    // Starts a text at (20, 60), turns its preview on and types "W": the area the preview shows.
    void previewW(Box &area) {
        tool(0);
        clickAt(20, 60);
        FontWnd *window = FontWnd::current();
        ASSERT_NE(window, nullptr);
        window->previewBox->setChecked(true);
        window->textEdit->setPlainText(QStringLiteral("W"));
        ASSERT_TRUE(window->previewShown());
        area = window->previewArea();
    }

    ModeMngr modes;
    NoFrame frame;
    CZarelDoc doc;
    std::unique_ptr<CZarelView> view;
    std::unique_ptr<RecordingSender> sender;
};

TEST_F(TextToolTest, AClickOpensOneWindowAndASecondClickMovesItsPoint) {
    tool(0);
    clickAt(30, 40);
    FontWnd *window = FontWnd::current();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->point(), (Point{30, 40}));
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("文字入力"));
    EXPECT_EQ(labelsWithoutBuddy(*window), QStringList());
    EXPECT_TRUE(FontWnd::blocksCommands());
    clickAt(50, 60);
    EXPECT_EQ(FontWnd::current(), window);
    EXPECT_EQ(window->point(), (Point{50, 60}));
    clickAt(250, 60); // outside the paper
    EXPECT_EQ(window->point(), (Point{50, 60}));
}

TEST_F(TextToolTest, ExecuteSendsTheRenderedText) {
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("IPAGothic")));
    tool(0);
    clickAt(20, 60);
    FontWnd *window = FontWnd::current();
    ASSERT_NE(window, nullptr);
    window->textEdit->setPlainText(QString::fromUtf8("文字\nA"));
    QPointer<FontWnd> alive = window;
    window->accept();
    QApplication::processEvents();
    EXPECT_EQ(FontWnd::current(), nullptr);
    EXPECT_TRUE(alive == nullptr || !alive->isVisible());
    ASSERT_EQ(sender->sent.size(), 1u);
    const auto &sent = sender->sent.back();
    EXPECT_EQ(sent.group, 16);
    EXPECT_EQ(sent.code, 16);

    // The same text rendered here: its rectangle and coverage are the command's.
    FreeTypeFace face;
    ASSERT_TRUE(face.open(kFaceFile, 0, 24, false, false, false));
    std::vector<std::uint8_t> plane(200 * 160, 0);
    CoveragePlane target{plane.data(), 200, 160, 200};
    TextSetting setting;
    setting.origin = {20, 60};
    const TextRenderResult drawn = renderText(face, "\x95\xb6\x8e\x9a\r\nA", setting, &target);
    ASSERT_GT(drawn.glyphs, 0);
    auto i32 = [&](std::size_t at) {
        return static_cast<std::int32_t>(sent.body[at] | sent.body[at + 1] << 8 |
                                         sent.body[at + 2] << 16 | sent.body[at + 3] << 24);
    };
    EXPECT_EQ(i32(6), drawn.rect.x);
    EXPECT_EQ(i32(10), drawn.rect.y);
    EXPECT_EQ(i32(14), drawn.rect.w);
    EXPECT_EQ(i32(18), drawn.rect.h);
    std::vector<std::uint8_t> expected(sent.extra.size(), 0);
    for (std::int32_t y = 0; y < drawn.rect.h; ++y)
        for (std::int32_t x = 0; x < drawn.rect.w; ++x)
            expected[static_cast<std::size_t>(y * drawn.rect.w + x)] =
                plane[static_cast<std::size_t>((drawn.rect.y + y) * 200 + drawn.rect.x + x)];
    EXPECT_EQ(sent.extra, expected);
    // The second line starts one line pitch below the first.
    EXPECT_GE(drawn.rect.h, face.height() + 1);
}

// 実行 checks each number against its range, as typed: a size the box could not take yet (3,
// below 5) is refused with the range message, nothing is sent and the window stays open.
TEST_F(TextToolTest, ExecuteRefusesANumberOutsideItsRange) {
    RecordingMessageSink::Installed sink;
    tool(0);
    clickAt(20, 60);
    FontWnd *window = FontWnd::current();
    ASSERT_NE(window, nullptr);
    window->textEdit->setPlainText(QStringLiteral("Q"));
    const struct {
        QSpinBox *field;
        const char *typed;
        const char *message;
    } cases[] = {
        {window->sizeEdit, "3", "サイズは 5 ～ 1000 の間にしてください！\n"},
        {window->sizeEdit, "", "サイズは 5 ～ 1000 の間にしてください！\n"},
        {window->spacingEdit, "-", "字間は -1000 ～ 1000 の間にしてください！\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit *text = c.field->findChild<QLineEdit *>();
        ASSERT_NE(text, nullptr);
        const QString before = text->text();
        text->setText(QString::fromUtf8(c.typed));
        window->accept();
        EXPECT_EQ(FontWnd::current(), window) << "the window stays open";
        EXPECT_TRUE(sender->sent.empty());
        ASSERT_FALSE(sink.entries().empty());
        EXPECT_EQ(sink.entries().back().text, c.message);
        text->setText(before);
    }
    window->accept();
    EXPECT_EQ(sender->sent.size(), 1u) << "with every field in range the text is sent";
}

// The darkest green byte of the paper's composite inside a box (255: all white).
int darkest(CZarelDoc &doc, const Box &b) {
    XDib32 &image = *doc.paper()->composite();
    int least = 255;
    for (std::int32_t y = b.y; y < b.y + b.h; ++y)
        for (std::int32_t x = b.x; x < b.x + b.w; ++x)
            least = std::min<int>(least, image.getPixelPtr(x, y)[1]);
    return least;
}

TEST_F(TextToolTest, PreviewShowsTheTextBeforeExecuteAndFollowsTheDensity) {
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("IPAGothic")));
    tool(0);
    clickAt(20, 60);
    FontWnd *window = FontWnd::current();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->previewBox->isEnabled());
    window->previewBox->setChecked(true);
    window->textEdit->setPlainText(QStringLiteral("W"));
    ASSERT_TRUE(window->previewShown());
    const Box first = window->previewArea();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_LT(darkest(doc, first), 40);
    EXPECT_TRUE(sender->sent.empty());

    // The options window's density reaches the shown text at once.
    window->setDensity(64);
    EXPECT_GT(darkest(doc, first), 150);
    EXPECT_LT(darkest(doc, first), 255);

    // A click elsewhere moves the text; the old place is white again.
    clickAt(120, 120);
    EXPECT_EQ(darkest(doc, first), 255);
    const Box moved = window->previewArea();
    EXPECT_LT(
        darkest(doc, {moved.x + moved.w - first.w, moved.y + moved.h - first.h, first.w, first.h}),
        255);

    // Switched off, the canvas shows the paper alone; the text is sent only by 実行.
    window->previewBox->setChecked(false);
    EXPECT_FALSE(window->previewShown());
    EXPECT_EQ(darkest(doc, moved), 255);
    window->previewBox->setChecked(true);
    window->accept();
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(doc.preview.textOn, 0);
}

// The red and green of the pixel of the area whose green is least (the densest text pixel).
std::pair<int, int> densestRedGreen(CZarelDoc &doc, const Box &b) {
    XDib32 &image = *doc.paper()->composite();
    std::pair<int, int> found{-1, 256};
    for (std::int32_t y = b.y; y < b.y + b.h; ++y)
        for (std::int32_t x = b.x; x < b.x + b.w; ++x)
            if (const std::uint8_t *p = image.getPixelPtr(x, y); p[1] < found.second)
                found = {p[2], p[1]};
    return found;
}

TEST_F(TextToolTest, ThePreviewTakesTheForegroundTheColourSlotsAnnounce) {
    AppProfile profile;
    ColorSlots colours;
    ColorWindows windows(colours, profile);
    Box area;
    ASSERT_NO_FATAL_FAILURE(previewW(area));
    EXPECT_LT(densestRedGreen(doc, area).first, 40);

    // A red foreground chosen anywhere (here a colour pair, as the colour windows set it).
    colours.setColorPair(0x0000FF, 0xFFFFFF);
    const auto [red, green] = densestRedGreen(doc, area);
    EXPECT_GT(red, 200);
    EXPECT_LT(green, 40);
}

// On a single-colour layer the text shows in the layer's colour, as dense as the foreground is
// dark: the black layer over white paper leaves the foreground's grey where the text covers fully.
// The two colours mirror each other in red and blue, so a swapped channel order shows.
TEST_F(TextToolTest, OnASingleColourLayerThePreviewIsAsDenseAsTheForegroundIsDark) {
    AppProfile profile;
    ColorSlots colours;
    ColorWindows windows(colours, profile);
    LayerSenders layers(*sender);
    LayerDesc desc;
    desc.index = static_cast<std::uint16_t>(doc.cmdMngr().activeLayer());
    desc.rect = {0, 0, 200, 160};
    ASSERT_TRUE(layers.cmdNewLayer(desc));
    layers.setActiveLayer(doc.cmdMngr().activeLayer() + 1);
    ASSERT_TRUE(layers.cmdConvertLayerKind(doc.cmdMngr().activeLayer(), 2, 0x000000, 0));

    Box area;
    ASSERT_NO_FATAL_FAILURE(previewW(area));
    struct Case {
        std::uint32_t colorRef; // 0x00BBGGRR
        int grey;
    };
    for (const Case c : {Case{0x0080FF, 151}, Case{0xFF8000, 104}}) {
        SCOPED_TRACE(c.grey);
        colours.setColorPair(c.colorRef, 0xFFFFFF);
        EXPECT_NEAR(darkest(doc, area), c.grey, 1);
    }
}

TEST_F(TextToolTest, TextSelectionWithoutASelectionReplacesWithoutAsking) {
    tool(1);
    clickAt(20, 60);
    FontWnd *window = FontWnd::current();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("文字選択"));
    window->textEdit->setPlainText(QStringLiteral("T"));
    window->accept();
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(sender->sent.back().group, 10);
    EXPECT_EQ(sender->sent.back().code, 24);
    EXPECT_TRUE(doc.paperIF().hasSelection(nullptr));
}

TEST_F(TextToolTest, EscapeClosesTheWindow) {
    tool(0);
    clickAt(20, 60);
    QPointer<FontWnd> window = FontWnd::current();
    ASSERT_NE(window, nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window->textEdit, &escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FontWnd::current(), nullptr);
    EXPECT_TRUE(window == nullptr || !window->isVisible());
}

// The window keeps the place and size the user gave it: the next one, in this run or (through
// the saved settings) the next, opens there.
TEST_F(TextToolTest, TheWindowOpensWhereTheLastOneClosed) {
    tool(0);
    clickAt(20, 60);
    QPointer<FontWnd> window = FontWnd::current();
    ASSERT_NE(window, nullptr);
    const QSize size = window->size() + QSize(40, 30);
    window->resize(size);
    window->move(130, 90);
    const QPoint at = window->pos();
    window->reject();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(FontWnd::current(), nullptr);
    EXPECT_EQ(FontWnd::settings().placement, (Box{at.x(), at.y(), size.width(), size.height()}));

    clickAt(40, 60);
    window = FontWnd::current();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->pos(), at);
    EXPECT_EQ(window->size(), size);
}

// However large the layout lets it shrink, the window stays at least at the size it opened with
// the first time in the run, also when it opens at a larger remembered size.
TEST_F(TextToolTest, TheWindowNeverGetsSmallerThanItFirstOpened) {
    tool(0);
    clickAt(20, 60);
    QPointer<FontWnd> window = FontWnd::current();
    ASSERT_NE(window, nullptr);
    const QSize opened = window->size();
    // The layout alone would let the text field shrink further.
    ASSERT_LT(window->layout()->minimumSize().height(), opened.height());
    window->resize(1, 1);
    EXPECT_EQ(window->size(), opened);
    window->resize(opened + QSize(60, 40));
    window->reject();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    clickAt(40, 60);
    window = FontWnd::current();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), opened + QSize(60, 40));
    window->resize(1, 1);
    EXPECT_EQ(window->size(), opened);
}

TEST_F(TextToolTest, LeavingTheModeClosesTheWindow) {
    tool(0);
    clickAt(20, 60);
    ASSERT_NE(FontWnd::current(), nullptr);
    ModeChange change;
    change.prevMode = 10;
    change.newMode = 1;
    view->applyModeChange(change);
    QApplication::processEvents();
    EXPECT_EQ(FontWnd::current(), nullptr);
}

} // namespace
} // namespace morvane
