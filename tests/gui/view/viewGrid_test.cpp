// The grid and guides of a canvas view: the View menu's switches with their enable and check
// states, the dialogs' effect, and what the screen shows against a per-pixel model.
#include "core/base/percentTables.h"
#include "core/blend/blendDispatch.h"
#include "core/paper/paper.h"
#include "gui/base/guiTestApp.h"
#include "gui/dialogs/gridDlg.h"
#include "gui/dialogs/guideDlg.h"
#include "gui/doc/docViewSource.h"
#include "gui/doc/zarelDoc.h"
#include "gui/input/brushInput.h"
#include "gui/view/viewGridGuides.h"
#include "gui/view/zarelView.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>
#include <memory>
#include <set>

namespace morvane {
namespace {

// Command numbers handed to runCommand() and commandState(). The four snap entries act as one
// exclusive group: choosing a mode clears the others, and choosing the active mode again falls
// back to kSnapOff.
enum : int {
    kAntialias = 32774,
    kQuality = 32890,
    kDelayed = 32775,
    kSelection = 32834,
    kGrid = 33331,
    kGridDialog = 33332,
    kSnapOff = 33335,
    kSnapParallel = 33336,
    kSnapOnLines = 33337,
    kSnapCross = 33338,
    kAddGuide = 33344,
    kGuides = 33345,
};

// Gives each test a fresh document with a 300 x 200 paper and a 240 x 180 view on it. Settings,
// the last guide and the dialog runner are static and outlive a test, so SetUp() and TearDown()
// put them back to known values.
class ViewGridTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The application object has to exist before the first widget
    // is built.
    static void SetUpTestSuite() {
        guiTestApp();
        initBlendEngine(detectCpuLevel());
        // The brush input keeps the stroke each view's snap is handed to.
        BrushInput::installHandlers();
    }

    void SetUp() override {
        // The defaults are reset before the view is constructed, so that it starts from them and
        // not from what an earlier test left behind.
        CZarelView::settings() = ViewSettings{};
        CZarelView::settings().useAntiAlias = false;
        CZarelView::settings().docBgCol = 0x808080;
        // Colours hold red in the low byte and blue in the third, the reverse of QRgb. The pixel
        // checks below depend on this: 0x0000FF has to show as red.
        CZarelView::settings().grid.color = 0x0000FF; // red
        CZarelView::settings().grid.opaque = 50;
        CZarelView::settings().guidelineColor = 0xFF0000; // blue
        CZarelView::settings().guidelineOpaque = 100;
        ViewGridGuides::lastGuide() = {0, 0, 0, 100};
        view = std::make_unique<CZarelView>(&doc);
        // Without scroll bars and frame the drawing area is the full widget, so pixel coordinates
        // in a grabbed image are window coordinates. The paper is larger than the view, so bars
        // could otherwise take up room.
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setFrameShape(QFrame::NoFrame);
        view->resize(240, 180);
        view->show();
        ASSERT_TRUE(doc.newPaper({300, 200}));
        // The paper was created after the view was shown, so the view is laid out again for its
        // size.
        view->refreshLayout();
    }
    void TearDown() override {
        // A test's runner may hold references to its local variables. Restoring the real exec()
        // keeps a later test from calling it after those are gone.
        CZarelView::dialogRunner() = [](QDialog &d) { return d.exec(); };
        view.reset();
    }

    // An unknown command number fails the test here, and the caller then gets a default state.
    CommandState stateOf(int id) {
        CommandState s;
        EXPECT_TRUE(view->commandState(id, s)) << id;
        return s;
    }

    QImage shown() {
        // Redraws, then repeats the pending smooth passes until none is left, so that two grabbed
        // images differ by their content and not by how far painting had got.
        view->redrawNow(true, false, false);
        while (view->paintPendingSmooth()) {
        }
        return view->grabDisplay();
    }

    // Answers the add-guide dialog with a kind and a position.
    void answerAddGuide(int kindButton, int x, int y, int angle = 0) {
        // The runner stands in for exec(): it fills in the fields, accepts and returns at once, so
        // no event loop waits for a user. The numbers are copied into it because it is called
        // after this method has returned, and it stays installed for later dialogs too. Button
        // 1171 gives a vertical guide through x, 1172 a horizontal one through y, and 1173 one at
        // the given angle.
        CZarelView::dialogRunner() = [=](QDialog &d) {
            d.findChild<QRadioButton *>(QString::number(kindButton))->click();
            d.findChild<QLineEdit *>(QStringLiteral("1056"))->setText(QString::number(x));
            d.findChild<QLineEdit *>(QStringLiteral("1057"))->setText(QString::number(y));
            d.findChild<QLineEdit *>(QStringLiteral("1058"))->setText(QString::number(angle));
            d.accept();
            return int(QDialog::Accepted);
        };
    }

    CZarelDoc doc;
    std::unique_ptr<CZarelView> view;
};

// Each step runs a command (0: none) and then expects the states of some commands.
TEST_F(ViewGridTest, CommandStatesFollowTheView) {
    struct Expect {
        int id;
        bool enabled;
        bool checked;
    };
    // The steps share one view and build on each other, so their order matters. High quality, for
    // example, is enabled only after the step that turns antialiasing on.
    struct Step {
        const char *name;
        int command;
        std::vector<Expect> expect;
    };
    // Installed up front for the step that runs kAddGuide, which would otherwise open a real
    // dialog and wait.
    answerAddGuide(1172, 10, 50);
    const Step steps[] = {
        {"a new view",
         0,
         {{kGrid, true, false},
          {kSnapOff, true, true},
          {kSnapCross, true, false}, // the default grid has both families
          {kGuides, false, false},
          {kAntialias, true, false},
          {kQuality, false, false},
          {kDelayed, false, true},
          {kSelection, true, true},
          {kGridDialog, true, false},
          {kAddGuide, true, false}}},
        {"grid on", kGrid, {{kGrid, true, true}, {kSnapCross, true, false}}},
        {"snap to intersections",
         kSnapCross,
         {{kSnapCross, true, true}, {kSnapOff, true, false}, {kSnapParallel, true, false}}},
        {"snap parallel replaces it",
         kSnapParallel,
         {{kSnapParallel, true, true}, {kSnapCross, true, false}}},
        {"the same mode again switches snapping off",
         kSnapParallel,
         {{kSnapParallel, true, false}, {kSnapOff, true, true}}},
        {"snap onto lines", kSnapOnLines, {{kSnapOnLines, true, true}}},
        {"snap off", kSnapOff, {{kSnapOnLines, true, false}, {kSnapOff, true, true}}},
        {"a guide added while hidden shows the guides", kAddGuide, {{kGuides, true, true}}},
        {"guides hidden", kGuides, {{kGuides, true, false}}},
        {"grid off", kGrid, {{kGrid, true, false}}},
        {"antialias on", kAntialias, {{kAntialias, true, true}, {kQuality, true, false}}},
        {"high quality", kQuality, {{kQuality, true, true}}},
        {"high quality off", kQuality, {{kQuality, true, false}}},
        {"selection outline hidden", kSelection, {{kSelection, true, false}}},
        {"delayed display stays on without Shift and Ctrl", kDelayed, {{kDelayed, false, true}}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.command != 0) {
            EXPECT_TRUE(view->runCommand(step.command));
        }
        for (const Expect &e : step.expect) {
            const CommandState s = stateOf(e.id);
            EXPECT_EQ(s.enabled, e.enabled) << e.id;
            EXPECT_EQ(s.checked, e.checked) << e.id;
        }
    }
    ASSERT_EQ(doc.guides.size(), 1u);
    // A guide is a point and a direction: through (10, 50), running along x.
    EXPECT_EQ(doc.guides[0], (GuideLine{10, 50, 100, 0}));
    // Quality was switched on and off again, while antialiasing was switched once and stays on.
    EXPECT_EQ(view->renderer.quality, 0);
    EXPECT_TRUE(view->renderer.antialias);
}

TEST_F(ViewGridTest, GridDialogAppliesGridAndGuideStyleAndDropsIntersectionSnap) {
    view->runCommand(kGrid);
    // Intersection snap needs both line families. It is made active first, so that finding it
    // inactive later shows the effect of the dialog.
    view->runCommand(kSnapCross);
    ASSERT_TRUE(view->gridGuides().snapActive());
    QString caption;
    CZarelView::dialogRunner() = [&](QDialog &d) {
        d.show();
        caption = d.windowTitle();
        // The first entry means horizontal lines and is stored as type 1, one more than its index.
        // With one family left there are no intersections, so the snap has to be dropped and its
        // command disabled.
        d.findChild<QComboBox *>(QStringLiteral("1165"))->setCurrentIndex(0); // 水平線
        d.findChild<QLineEdit *>(QStringLiteral("1136"))->setText(QString::number(40));
        d.findChild<QLineEdit *>(QStringLiteral("1027"))->setText(QString::number(30));
        d.accept();
        return int(QDialog::Accepted);
    };
    view->runCommand(kGridDialog);
    EXPECT_EQ(caption, QStringLiteral("この用紙のグリッド・ガイド設定"));
    const ViewGridGuides &g = view->gridGuides();
    EXPECT_EQ(g.gridSettings().type, 1);
    EXPECT_EQ(g.gridSettings().lenY, 40);
    EXPECT_EQ(g.guideOpaque(), 30);
    EXPECT_EQ(g.builtKind(), 1);
    EXPECT_FALSE(g.snapActive());
    EXPECT_FALSE(stateOf(kSnapCross).enabled);
    // The view's own dialog leaves the program's defaults alone.
    EXPECT_EQ(CZarelView::settings().grid.type, 3);
}

TEST_F(ViewGridTest, CancelledDialogsChangeNothing) {
    // One runner serves both dialogs. It rejects without touching a field, so neither the grid,
    // the guide list nor the guides' visibility may change.
    CZarelView::dialogRunner() = [](QDialog &) { return int(QDialog::Rejected); };
    const GridSettings before = view->gridGuides().gridSettings();
    view->runCommand(kGridDialog);
    view->runCommand(kAddGuide);
    EXPECT_EQ(view->gridGuides().gridSettings(), before);
    EXPECT_TRUE(doc.guides.empty());
    EXPECT_FALSE(view->gridGuides().guidesShown());
}

TEST_F(ViewGridTest, AddedGuideIsRememberedForTheNextDialog) {
    answerAddGuide(1173, 40, 60, 45);
    view->runCommand(kAddGuide);
    ASSERT_EQ(doc.guides.size(), 1u);
    // The angle is stored as a unit direction: at 45 degrees both cosine and sine are the root of
    // 0.5, about 0.7071.
    EXPECT_NEAR(doc.guides[0].dx, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(doc.guides[0].dy, std::sqrt(0.5), 1e-6);
    // A new dialog seeded from lastGuide() has to recover the kind and the whole angle. SetUp()
    // had put a vertical guide there, so these values can only come from the guide just added.
    AddGuideDlg next(nullptr, ViewGridGuides::lastGuide(), {300, 200});
    EXPECT_EQ(next.guideKind(), AddGuideDlg::kAngle);
    EXPECT_EQ(next.angle(), 45);
    EXPECT_EQ(next.x(), 40);
}

TEST_F(ViewGridTest, GuideRecordOfAFileReplacesTheListAndStyle) {
    GuideHeader header;
    header.count = 2;
    // Bit 0 of the flags says whether the guides are shown.
    header.flags = 1;
    // This field carries the opacity as a byte, not a percentage: 128 of 255 reads back as 50
    // percent below.
    header.colorNumber = 128;
    header.color = 0x00FF00;
    const std::vector<GuideLine> lines = {{1, 2, 0, 100}, {3, 4, 100, 0}};
    ViewGridGuides &g = view->gridGuides();
    EXPECT_TRUE(g.applyGuideRecord(header, lines));
    EXPECT_EQ(doc.guides, lines);
    EXPECT_TRUE(g.guidesShown());
    EXPECT_EQ(g.guideOpaque(), 50);
    EXPECT_EQ(g.guideOverlay.alpha(), kByteOfPercent[50]);
    GuideHeader empty = header;
    // A record with no lines is refused, and so is one whose line size does not match. Both
    // refusals must leave the list from the accepted record in place, which the last check
    // confirms.
    empty.count = 0;
    EXPECT_FALSE(g.applyGuideRecord(empty, {}));
    GuideHeader wrongSize = header;
    wrongSize.lineSize = 20;
    EXPECT_FALSE(g.applyGuideRecord(wrongSize, lines));
    EXPECT_EQ(doc.guides, lines);
}

TEST_F(ViewGridTest, ASavedPaperCarriesTheViewsGridAndGuideStyle) {
    ViewGridGuides &g = view->gridGuides();
    // Without guides or a view's changes: no guide record, the view's grid as it is.
    const DocViewSource before = DocViewSource::of(doc);
    GuideHeader header;
    EXPECT_FALSE(before.getGuideHeader(header));
    ASSERT_NE(before.gridSettings(), nullptr);
    EXPECT_FALSE(before.isGridShown());

    GridSettings grid = g.gridSettings();
    grid.lenX = 40;
    grid.opaque = 30;
    g.applyGridSettings(grid);
    // The changed grid has to project successfully before it can be shown.
    ASSERT_TRUE(g.projectGrid());
    ASSERT_TRUE(g.setGridShown(true));
    ASSERT_TRUE(g.addGuideAndShow({10, 20, 0, 100}));
    ASSERT_TRUE(g.setGuideStyle(40, 0x00FF00));
    // The source is fetched again after the changes, since the one above was taken before them.
    const DocViewSource source = DocViewSource::of(doc);
    ASSERT_NE(source.gridSettings(), nullptr);
    EXPECT_EQ(source.gridSettings()->lenX, 40);
    EXPECT_EQ(source.gridSettings()->opaque, 30);
    EXPECT_TRUE(source.isGridShown());
    ASSERT_TRUE(source.getGuideHeader(header));
    EXPECT_EQ(header.count, 1);
    EXPECT_EQ(header.flags & 1, 1);
    // The 40 percent set above is written as its byte value, the form applyGuideRecord() reads.
    EXPECT_EQ(header.colorNumber, kByteOfPercent[40]);
    EXPECT_EQ(header.color, 0x00FF00u);

    // What the file holds comes back as the same style.
    std::vector<GuideLine> lines = doc.guides;
    // The style is overwritten first, so that 40 percent and green can only come back from the
    // header.
    g.setGuideStyle(100, 0);
    ASSERT_TRUE(g.applyGuideRecord(header, lines));
    EXPECT_EQ(g.guideOpaque(), 40);
    EXPECT_EQ(g.guideColor(), 0x00FF00u);
    g.setGuidesShown(false);
    // Hidden guides are still saved; only bit 0 is cleared.
    ASSERT_TRUE(DocViewSource::of(doc).getGuideHeader(header));
    EXPECT_EQ(header.flags & 1, 0);
}

// The model: red grid lines at 50 % and opaque blue guides over what the view showed without
// them. At a quarter turn the paper's lines are window rows and columns; their positions come
// from the display engine's own mapping of paper points, not from the overlay code.
TEST_F(ViewGridTest, RotatedScreenMatchesPerPixelModel) {
    ASSERT_TRUE(view->setQuarterTurns(3));
    // Unequal spacings and an origin away from zero make swapped axes or an ignored origin show up
    // as wrong pixels after the turn.
    GridSettings grid = CZarelView::settings().grid;
    grid.lenX = 60;
    grid.lenY = 45;
    grid.orgX = 7;
    grid.orgY = 11;
    view->gridGuides().applyGridSettings(grid);
    // Taken before the grid and guides are switched on, this is the background the model blends
    // onto.
    const QImage base = shown();
    answerAddGuide(1171, 100, 0);
    ASSERT_TRUE(view->runCommand(kAddGuide));
    answerAddGuide(1172, 0, 123);
    ASSERT_TRUE(view->runCommand(kAddGuide));
    ASSERT_TRUE(view->runCommand(kGrid));
    const QImage image = shown();
    ASSERT_TRUE(view->gridGuides().gridShown());
    // Guards against a comparison in which no overlay was drawn at all.
    ASSERT_NE(image, base);

    ViewRenderer &r = view->renderer;
    const auto window = [&](double px, double py, double &wx, double &wy) {
        // The engine takes points in 16.16 fixed point, so 100 is passed as 6553600. It maps four
        // corners at a time; the same point is given for each and the first result is used.
        const Point in[4] = {
            {static_cast<std::int32_t>(px * 65536), static_cast<std::int32_t>(py * 65536)}};
        Point out[4];
        Point quad[4] = {in[0], in[0], in[0], in[0]};
        r.paperQuadToView(quad, true, out);
        wx = out[0].x / 65536.0;
        wy = out[0].y / 65536.0;
    };
    // A paper line x = c and y = c, through two points each, as a window column or row.
    std::set<int> gridColumns, gridRows, guideColumns, guideRows;
    const auto addLine = [&](double x0, double y0, double x1, double y1, std::set<int> &columns,
                             std::set<int> &rows) {
        double ax = 0, ay = 0, bx = 0, by = 0;
        window(x0, y0, ax, ay);
        window(x1, y1, bx, by);
        // Equal window x at both points means the line runs down a column; otherwise it is taken
        // as a row. This holds only for quarter turns. The small addition before floor() keeps a
        // position a hair below a whole number from slipping to the previous pixel.
        if (std::fabs(ax - bx) < 1e-6)
            columns.insert(static_cast<int>(std::floor(ax + 1e-6)));
        else
            rows.insert(static_cast<int>(std::floor(ay + 1e-6)));
    };
    // Twenty steps each way reach from -1193 to 1207 in x and from -889 to 911 in y, well past the
    // paper, because the grid is expected across the whole window. Positions outside the image
    // simply never match.
    for (int k = -20; k <= 20; ++k) {
        addLine(grid.orgX + k * 60.0, 0, grid.orgX + k * 60.0, 1, gridColumns, gridRows);
        addLine(0, grid.orgY + k * 45.0, 1, grid.orgY + k * 45.0, gridColumns, gridRows);
    }
    addLine(100, 0, 100, 1, guideColumns, guideRows);
    addLine(0, 123, 1, 123, guideColumns, guideRows);
    ASSERT_FALSE(gridColumns.empty());
    ASSERT_FALSE(gridRows.empty());
    // The two guides must land on separate lines, or one of them would go unchecked.
    ASSERT_EQ(guideRows.size() + guideColumns.size(), 2u);

    const std::uint8_t gridAlpha = kByteOfPercent[50];
    int mismatches = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb b = base.pixel(x, y);
            int want[3] = {qRed(b), qGreen(b), qBlue(b)};
            // Guides are tested first because they lie over the grid and, being opaque, hide it
            // where they cross.
            if (guideColumns.count(x) || guideRows.count(y)) {
                want[0] = 0;
                want[1] = 0;
                want[2] = 255;
            } else if (gridColumns.count(x) || gridRows.count(y)) {
                // Ordinary blending towards pure red. On white, red stays 255 while green and blue
                // drop to 255 - gridAlpha.
                want[0] = (255 * gridAlpha + want[0] * (255 - gridAlpha)) / 255;
                want[1] = want[1] * (255 - gridAlpha) / 255;
                want[2] = want[2] * (255 - gridAlpha) / 255;
            }
            const QRgb got = image.pixel(x, y);
            const int diff =
                std::max({std::abs(qRed(got) - want[0]), std::abs(qGreen(got) - want[1]),
                          std::abs(qBlue(got) - want[2])});
            // A difference of one is allowed for rounding. Every larger one is counted, but only
            // the first five are printed.
            if (diff > 1 && mismatches++ < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << std::hex << " shows " << got
                              << " want " << want[0] << " " << want[1] << " " << want[2];
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The display laid out anew without a word to the overlays (a frame shown maximised and then
// laid out, the layout scrolled on its own): the grid and guide lines follow the paper.
TEST_F(ViewGridTest, LinesFollowThePaperWhenTheLayoutChanges) {
    GridSettings grid = CZarelView::settings().grid;
    grid.type = 2; // vertical lines only
    grid.lenX = 100;
    grid.orgX = 0;
    view->gridGuides().applyGridSettings(grid);
    ASSERT_TRUE(view->runCommand(kGrid));
    answerAddGuide(1171, 30, 0);
    ASSERT_TRUE(view->runCommand(kAddGuide));
    // Painted once so that the overlays are built for the old layout before it changes.
    shown();

    struct Step {
        const char *name;
        QSize size;
        bool relayout;
        Point scroll;
    };
    // The second step keeps the size and only scrolls by (-40, -20); the first lays out again and
    // scrolls by nothing.
    const Step steps[] = {{"grown, then laid out again", {640, 480}, true, {}},
                          {"scrolled by the layout alone", {640, 480}, false, {-40, -20}}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const Point before = view->renderer.paperPos;
        view->resize(step.size);
        if (step.relayout)
            view->renderer.relayout();
        view->renderer.scrollBy(step.scroll);
        // If the paper stayed where it was, lines left at their old position would pass unnoticed.
        ASSERT_NE(view->renderer.paperPos, before) << "the paper did not move";
        const QImage image = shown();
        ASSERT_EQ(image.size(), step.size);

        // Where the display engine puts paper points, on the row through the paper's middle.
        const auto windowOf = [&](int px, int py) {
            Point quad[4];
            // The shift by 16 converts to fixed point, and the one on the way back rounds down to
            // the pixel holding the point.
            for (Point &p : quad)
                p = {px << 16, py << 16};
            Point out[4];
            view->renderer.paperQuadToView(quad, true, out);
            return QPoint(out[0].x >> 16, out[0].y >> 16);
        };
        const int left = windowOf(0, 100).x(), right = windowOf(300, 100).x();
        const int row = windowOf(0, 100).y();
        // The paper's full width must be in the window, or some expected lines could not be found.
        ASSERT_GE(left, 0);
        ASSERT_LE(right, step.size.width());
        std::set<int> blue, red;
        // The scan stops before the paper's right edge, so the grid line at x = 300 is not
        // collected and those at 0, 100 and 200 remain.
        for (int x = left; x < right; ++x) {
            const QRgb p = image.pixel(x, row);
            // The opaque guide is pure blue. A half-transparent red line lifts red above blue,
            // while plain white or grey has equal channels and is skipped.
            if (qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 255)
                blue.insert(x);
            else if (qRed(p) > qBlue(p) + 40)
                red.insert(x);
        }
        EXPECT_EQ(blue, (std::set<int>{windowOf(30, 100).x()}));
        EXPECT_EQ(red, (std::set<int>{left, windowOf(100, 100).x(), windowOf(200, 100).x()}));
    }
}

// Compares whole images exactly: flipping must mirror the guide together with the paper. The guide
// at x = 30 is well off the centre of the 300 wide paper, so one left unmirrored would differ.
TEST_F(ViewGridTest, FlippedViewMirrorsTheOverlay) {
    answerAddGuide(1171, 30, 0);
    view->runCommand(kAddGuide);
    const QImage plain = shown();
    ASSERT_TRUE(view->setFlip(true));
    const QImage flipped = shown();
    EXPECT_EQ(flipped, plain.mirrored(true, false));
}

TEST_F(ViewGridTest, DenseGridFarOutShowsNothingAndNeverHangs) {
    GridSettings grid = CZarelView::settings().grid;
    grid.lenX = 5;
    grid.lenY = 5;
    // Both families run in the same direction and never cross, so they span no cells.
    // projectGrid() has to refuse such a grid, and the grid command then leaves it hidden.
    grid.degX = 45;
    grid.degY = -45; // parallel axes
    view->gridGuides().applyGridSettings(grid);
    EXPECT_FALSE(view->gridGuides().projectGrid());
    view->runCommand(kGrid);
    EXPECT_FALSE(view->gridGuides().gridShown());
}

// Reverses the fixture's order of destruction: here the document goes first while its view is
// still alive. The guide list belongs to the document, so the overlay has to let go of it.
TEST_F(ViewGridTest, AViewOutlivingItsDocumentDropsTheGuideList) {
    auto other = std::make_unique<CZarelDoc>();
    CZarelView late(other.get());
    late.resize(100, 80);
    late.show();
    ASSERT_TRUE(other->newPaper({50, 40}));
    late.refreshLayout();
    late.gridGuides().addGuideAndShow({10, 0, 0, 100});
    ASSERT_EQ(other->guides.size(), 1u);
    other.reset();
    EXPECT_EQ(late.gridGuides().guideOverlay.list(), nullptr);
    // The image is not looked at; painting without a document just has to get through. Adding a
    // guide afterwards reports failure, as there is no list to take it.
    late.grabDisplay();
    EXPECT_FALSE(late.gridGuides().addGuide({5, 0, 0, 1}));
}

} // namespace
} // namespace morvane
