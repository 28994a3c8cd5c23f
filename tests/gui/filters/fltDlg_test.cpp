// The filter dialogs: their live preview against the engine's filter on the same rectangle,
// the slider scales, one dialog at a time, the shared position and what OK hands back.
#include "../doc/docTestSupport.h"

#include "core/app/commandIds.h"
#include "core/filters/colourFilters.h"
#include "core/filters/filterRunner.h"
#include "core/filters/filterSource.h"
#include "core/filters/neighbourhoodFilters.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "gui/doc/docMenuCommands.h"
#include "gui/filters/desktopFilterDialogs.h"
#include "gui/filters/fltDlgBar1_p.h"
#include "gui/filters/fltDlgContrast_p.h"
#include "gui/filters/fltDlgGamma_p.h"
#include "gui/filters/fltDlgHLS_p.h"
#include "gui/filters/fltDlgLevel_p.h"
#include "gui/uiframe/numEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace morvane {
namespace {

class FltDlgTest : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        ASSERT_TRUE(doc->newPaper({96, 80}));
        paint();
    }

    // Stripes of three colours, half transparent at the bottom.
    void paint() {
        // The order of the fills matters: the column at x 30 to 49 crosses the second stripe, and
        // the bottom band is laid over both the first colour and the column.
        BlkPlanes *planes = layer()->image();
        ASSERT_NE(planes, nullptr);
        planes->fillBox({0, 0, 96, 80}, 0xFF204080u, 0xF);
        planes->fillBox({0, 20, 96, 20}, 0xFFC01030u, 0xF);
        planes->fillBox({30, 0, 20, 80}, 0xFF50E0A0u, 0xF);
        planes->fillBox({0, 60, 96, 20}, 0x80304050u, 0xF);
    }

    LayerBase *layer() { return doc->paper()->layers().at(doc->cmdMngr().activeLayer()); }

    // Runs the dialog's loop with body inside it; body ends the loop.
    template <class Dialog> int run(Dialog &dialog, std::function<void()> body) {
        // The zero timer is queued before exec starts its loop, so body runs with the dialog
        // already open. A failed ASSERT inside body returns only from body; the reject afterwards
        // then ends the loop, so the test cannot hang on an open dialog.
        QTimer::singleShot(0, &dialog, [&dialog, body] {
            body();
            if (dialog.isVisible())
                dialog.reject();
        });
        return dialog.exec();
    }

    // The planes of box of two plane sets are equal.
    static bool samePixels(BlkPlanes &a, BlkPlanes &b, Box box) {
        // extractPlanes takes its box by reference and can change it, so each side reads with its
        // own copy. A read that fails counts as a difference.
        Box ba = box, bb = box;
        std::unique_ptr<PlaneArrayN> pa, pb;
        if (!a.extractPlanes(ba, pa) || !b.extractPlanes(bb, pb) || !pa || !pb)
            return false;
        // Each plane holds one byte per pixel, so a row of the box is compared as ba.w bytes.
        for (std::int32_t i = 0; i < 4; ++i)
            for (std::int32_t y = 0; y < ba.h; ++y)
                if (std::memcmp(pa->entryAt(i)->getPixelPtr(0, y),
                                pb->entryAt(i)->getPixelPtr(0, y),
                                static_cast<std::size_t>(ba.w)) != 0)
                    return false;
        return true;
    }

    // The engine's result of a filter over rect on a fresh copy of the layer.
    std::unique_ptr<LayerBase>
    engine(std::int32_t margin,
           const std::function<bool(BlkPlanes &, const PlaneArrayN &, Box &)> &filter, Box rect) {
        // The filter writes into a duplicate, which leaves the document's layer as it was for the
        // comparison with the dialog.
        LayerList &layers = doc->paper()->layers();
        auto copy = layers.duplicateLayerObject(layer(), 0, false);
        const Box area = layer()->rect();
        // The source reaches margin pixels past the layer on each side: with a margin of 2, a 96 x
        // 80 layer would be read as 100 x 84 starting at (-2, -2). A filter that looks at single
        // pixels needs no margin.
        auto source = flatPlanesOver(*layer()->image(), {area.x - margin, area.y - margin,
                                                         area.w + 2 * margin, area.h + 2 * margin});
        EXPECT_TRUE(filter(*copy->image(), *source, rect));
        return copy;
    }
};

TEST_F(FltDlgTest, ContrastPreviewMatchesTheEngineOverTheVisiblePart) {
    // The visible part is smaller than the 96 x 80 layer, so the pixels are compared only inside
    // these 50 x 40.
    frame.visible = {10, 5, 50, 40};
    FltDlgContrast dialog(nullptr, *doc);
    dialog.values = {0, 0, 0};
    Box shown;
    const int result = run(dialog, [&] {
        ASSERT_TRUE(dialog.running());
        // Setting the text of a field updates the value and the preview before the call returns,
        // so the results can be checked right after it without running events.
        dialog.field(0)->setText(QStringLiteral("40"));
        dialog.field(1)->setText(QStringLiteral("-25"));
        // While the dialog is open the document's preview points at the dialog's own edit target,
        // which holds the filtered copy.
        EXPECT_EQ(doc->preview.editTarget, &dialog.target().edit);
        BrightContrastCurves curves;
        curves.reset();
        FilterWork work;
        auto expected = engine(
            0,
            [&](BlkPlanes &dst, const PlaneArrayN &src, Box &r) {
                return filterBrightContrast(dst, src, nullptr, r, {40, -25}, curves, kFilterColour,
                                            work);
            },
            frame.visible);
        EXPECT_TRUE(samePixels(*dialog.target().planes(), *expected->image(), frame.visible));
        dialog.accept();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.values[0], 40);
    EXPECT_EQ(dialog.values[1], -25);
    // Although the preview covered the visible part, the rectangle handed on after OK is the whole
    // layer.
    EXPECT_EQ(dialog.filterRect(), (Box{0, 0, 96, 80}));
    // The preview is gone and the layer untouched: the command does the real work.
    EXPECT_EQ(doc->preview.editTarget, nullptr);
    EXPECT_FALSE(dialog.target().ready());
}

// The frame's active view is the fixture's, as the menus find it.
class ViewFrame : public FakeFrame {
public:
    CZarelView *shown = nullptr;
    CZarelView *activeView() const override { return shown; }
};

// The filter menu as the running program has it, for the life of the object: its commands
// open the real dialogs over the view; the fixture's frame comes back afterwards.
class FilterMenus {
public:
    // The frame and the dialogs are installed for the whole program, so an object of this class
    // has to live across the runCommand calls that use them. The fixture's frame is kept by
    // reference for the destructor to put back.
    FilterMenus(CZarelView &view, FakeFrame &fixtureFrame) : fixtureFrame_(fixtureFrame) {
        frame_.shown = &view;
        CZarelDoc::setFrame(&frame_);
        setFilterDialogs(&dialogs_);
    }
    // The destructor body runs before the members are destroyed, so the program lets go of frame_
    // and dialogs_ while they still exist.
    ~FilterMenus() {
        setFilterDialogs(nullptr);
        CZarelDoc::setFrame(&fixtureFrame_);
    }
    // A copy would run the destructor's restoring a second time and take away the menus while the
    // other object still needs them.
    FilterMenus(const FilterMenus &) = delete;
    FilterMenus &operator=(const FilterMenus &) = delete;

private:
    FakeFrame &fixtureFrame_;
    ViewFrame frame_;
    DesktopFilterDialogs dialogs_{nullptr};
};

// The first pixel (x, y, plane) where the planes of box differ from the flat copy, if any.
std::optional<std::array<std::int32_t, 3>> firstDifference(BlkPlanes &planes, Box box,
                                                           const PlaneArrayN &copy) {
    // The flat copy is indexed from 0, while the result is in the coordinates of box, hence the
    // added box.x and box.y. The search goes plane by plane, then by row, then by column, so a
    // difference in plane 0 is reported before one in plane 1 even if it lies lower.
    std::unique_ptr<PlaneArrayN> flat;
    Box read = box;
    // A failed read, or one that came back with another box, is reported as the impossible
    // position (-1, -1, -1), so it counts as a difference and not as equality.
    if (!planes.extractPlanes(read, flat) || !flat || read != box)
        return std::array<std::int32_t, 3>{-1, -1, -1};
    for (std::int32_t i = 0; i < 4; ++i)
        for (std::int32_t y = 0; y < box.h; ++y)
            for (std::int32_t x = 0; x < box.w; ++x)
                if (*flat->entryAt(i)->getPixelPtr(x, y) != *copy.entryAt(i)->getPixelPtr(x, y))
                    return std::array<std::int32_t, 3>{box.x + x, box.y + y, i};
    return std::nullopt;
}

// What each filter dialog shows while it is open is what its command writes after OK, over
// the whole layer: its edges and corners, where the neighbourhood filters reach past the
// layer, and its half-transparent band.
TEST_F(FltDlgTest, EveryPreviewIsWhatOkApplies) {
    const FilterMenus menus(*view, frame);
    struct Case {
        const char *name;
        int command;
        std::vector<const char *> fields; // typed into the dialog's fields in order
        bool colourProtected = false;
    };
    // The texts are what a user would type: gamma has two decimals, so 1.60 stands for the stored
    // value 160. For levels the first three fields are input low, gamma and input high.
    const Case cases[] = {
        {"hue, saturation, lightness", cmd::kFilterColor, {"40", "-30", "20"}},
        {"brightness and contrast", cmd::kFilterContrast, {"40", "-25"}},
        {"gamma", cmd::kFilterGamma, {"1.60"}},
        {"levels", cmd::kFilterLevels, {"30", "1.40", "200", "10", "240"}},
        {"sharpen", cmd::kFilterSharpenBy, {"60"}},
        {"blur", cmd::kFilterBlurBy, {"6"}},
        {"blur on a colour-protected layer", cmd::kFilterBlurBy, {"6"}, true},
        {"median", cmd::kFilterMedian, {"3"}},
        {"mosaic", cmd::kFilterMosaic, {"7"}},
    };
    const Box all = layer()->rect();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The dialogs open with the values remembered from their last use. Clearing the memory
        // keeps one case from starting with the values of the case before, as with the two blurs.
        FilterMemory::instance() = FilterMemory{};
        // The protection is set before the dialog opens, so the preview and the command both work
        // under it.
        layer()->attrs().colorProtect = c.colourProtected ? 1 : 0;
        std::unique_ptr<PlaneArrayN> shown;
        // The callback is registered here but runs later, inside the runCommand call below, when
        // the command opens its modal dialog.
        whenModalShows<FltDlg>([&](FltDlg *d) {
            for (std::size_t i = 0; i < c.fields.size(); ++i) {
                // The dialogs give access to their fields in three ways: the one-slider dialog has
                // a single field, the levels dialog and the adjust dialogs take an index. Whatever
                // is neither of the first two is cast to FltDlgAdjust unchecked, so a dialog of a
                // new base class needs its own branch here.
                auto *bar = qobject_cast<FltDlgBar1 *>(d);
                NumEdit *field = bar != nullptr ? bar->field()
                                 : qobject_cast<FltDlgLevel *>(d) != nullptr
                                     ? static_cast<FltDlgLevel *>(d)->field(static_cast<int>(i))
                                     : static_cast<FltDlgAdjust *>(d)->field(static_cast<int>(i));
                field->setText(QString::fromLatin1(c.fields[i]));
            }
            Box box = all;
            // The preview has to be read before accept, because closing the dialog releases its
            // target.
            EXPECT_TRUE(d->target().planes()->extractPlanes(box, shown));
            d->accept();
        });
        Box box = all;
        std::unique_ptr<PlaneArrayN> before;
        ASSERT_TRUE(layer()->image()->extractPlanes(box, before));
        ASSERT_TRUE(doc->runCommand(c.command));
        // The pointer stays null when no dialog opened, and the comparisons below dereference it.
        ASSERT_TRUE(shown);
        // Without this check a filter that does nothing in the preview and nothing in the command
        // would pass, since both would equal the untouched layer.
        EXPECT_TRUE(firstDifference(*layer()->image(), all, *before)) << "nothing was filtered";
        const auto differs = firstDifference(*layer()->image(), all, *shown);
        // The message dereferences an optional that is empty on success; that is allowed because
        // the streamed part is evaluated only when the expectation fails.
        EXPECT_FALSE(differs) << "preview and result differ at (" << (*differs)[0] << ", "
                              << (*differs)[1] << ") in plane " << (*differs)[2];
        // The command changed the layer for good, so the picture is painted again; otherwise the
        // next filter would work on the result of this one.
        layer()->attrs().colorProtect = 0;
        paint();
    }
}

TEST_F(FltDlgTest, PreviewOffShowsTheLayerAndResetReturnsToTheOpeningValue) {
    FltDlgBar1 dialog(nullptr, *doc, FltDlgBar1::Kind::Mosaic, 0);
    // The value held when the dialog opens is the one reset returns to, so it is set before run.
    dialog.value = 12;
    run(dialog, [&] {
        const Box all = layer()->rect();
        EXPECT_FALSE(samePixels(*dialog.target().planes(), *layer()->image(), all));
        (dialog.findChild<QCheckBox *>(QStringLiteral("preview")))->click();
        EXPECT_FALSE(dialog.preview);
        // With the preview off the target holds the layer's own pixels again, although the value
        // stays at 12.
        EXPECT_TRUE(samePixels(*dialog.target().planes(), *layer()->image(), all));
        dialog.field()->setText(QStringLiteral("300"));
        EXPECT_EQ(dialog.value, kMaxMosaicCell); // clamped by the field
        (dialog.findChild<QPushButton *>(QStringLiteral("reset")))->click();
        EXPECT_EQ(dialog.value, 12);
        EXPECT_EQ(dialog.field()->text(), QStringLiteral("12"));
    });
}

TEST_F(FltDlgTest, OneFilterDialogAtATimeAndAllOpenWhereTheLastClosed) {
    FltDlgHLS first(nullptr, *doc);
    int second = -1;
    run(first, [&] {
        EXPECT_EQ(FltDlg::active(), &first);
        FltDlgContrast other(nullptr, *doc);
        // The second exec returns at once with Rejected because another filter dialog is active.
        // It is called inside the first dialog's loop, the only time when both exist and one is
        // open.
        second = other.exec();
        first.move(140, 90);
        first.accept();
    });
    EXPECT_EQ(second, QDialog::Rejected);
    EXPECT_EQ(FltDlg::active(), nullptr);
    // The comparison uses the geometry and not the 140, 90 given to move: move places the window
    // with its frame, while geometry leaves the frame out, so the two can differ by the border.
    EXPECT_EQ(FltDlg::lastPosition(), first.geometry().topLeft());
    FltDlgContrast next(nullptr, *doc);
    run(next, [&] { EXPECT_EQ(next.geometry().topLeft(), FltDlg::lastPosition()); });
}

TEST_F(FltDlgTest, ANewLayerIsPreviewedWhenTheActiveLayerChanges) {
    FltDlgContrast dialog(nullptr, *doc);
    dialog.values = {30, 0, 0};
    run(dialog, [&] {
        // A refused index must leave the dialog usable: its layer number and its prepared target
        // stay those of layer 0.
        EXPECT_FALSE(dialog.selectLayer(7)); // no such layer: the old target stays
        EXPECT_EQ(dialog.layerIndex(), 0);
        EXPECT_TRUE(dialog.target().ready());
        // Selecting the same index again is accepted and leaves the preview filtered with the
        // current values, not with a plain copy.
        EXPECT_TRUE(dialog.selectLayer(0));
        EXPECT_EQ(doc->preview.editTarget, &dialog.target().edit);
        EXPECT_FALSE(samePixels(*dialog.target().planes(), *layer()->image(), layer()->rect()));
    });
}

TEST_F(FltDlgTest, MenuCommandsSendWhatTheDialogsConfirmed) {
    const FilterMenus menus(*view, frame);
    FilterMemory::instance() = FilterMemory{};
    // The expected pixels are computed before the command runs, since engine copies the layer as
    // it is at that moment.
    const Box all = layer()->rect();
    // Saturation alone: the command takes hue, lightness, saturation in that order.
    auto expected = engine(
        0,
        [&](BlkPlanes &dst, const PlaneArrayN &src, Box &r) {
            CurvePair10 curves;
            curves.reset();
            FilterWork work;
            return filterHLS(dst, src, nullptr, r, HlsParams{0, 0, -60}, curves, work);
        },
        all);
    whenModalShows<FltDlgHLS>([](FltDlgHLS *d) {
        // Field 1 is saturation in the dialog, but the remembered triple has it last: -60 typed
        // here comes out as {0, 0, -60}.
        d->field(1)->setText(QStringLiteral("-60"));
        d->accept();
    });
    EXPECT_TRUE(doc->runCommand(cmd::kFilterColor));
    EXPECT_EQ(FilterMemory::instance().colour, (std::array<std::int32_t, 3>{0, 0, -60}));
    EXPECT_TRUE(samePixels(*layer()->image(), *expected->image(), all));
    // The mosaic remembers its value and preview switch; cancelling changes nothing.
    whenModalShows<FltDlgBar1>([](FltDlgBar1 *d) {
        d->findChild<QCheckBox *>(QStringLiteral("preview"))->click();
        d->field()->setText(QStringLiteral("4"));
        d->accept();
    });
    EXPECT_TRUE(doc->runCommand(cmd::kFilterMosaic));
    EXPECT_EQ(FilterMemory::instance().mosaic, 4);
    // Each one-slider dialog has its own remembered preview switch. The mosaic's is entry 3, and
    // switching it off leaves entry 0 on.
    EXPECT_FALSE(FilterMemory::instance().singlePreview[3]);
    EXPECT_TRUE(FilterMemory::instance().singlePreview[0]);
    whenModalShows<FltDlgBar1>([](FltDlgBar1 *d) {
        // The dialog opens with the 4 confirmed before. The 9 typed next is dropped by the cancel,
        // while the command itself still returns true.
        EXPECT_EQ(d->value, 4);
        d->field()->setText(QStringLiteral("9"));
        d->reject();
    });
    EXPECT_TRUE(doc->runCommand(cmd::kFilterMosaic));
    EXPECT_EQ(FilterMemory::instance().mosaic, 4);
}

// Gamma is stored in hundredths and the slider runs from 0 to 200, with 100 steps for each factor
// of ten: position = 100 x log10(gamma / 10). Going back, the fraction is cut off: position 50
// gives 31.6, stored as 31, and 150 gives 316.2, stored as 316. Values outside 10 to 1000 and
// positions outside 0 to 200 end at the nearest limit.
TEST(FltDlgGammaScale, LogarithmicSliderPositions) {
    struct Case {
        std::int32_t gamma, position;
    };
    for (const Case c : {Case{10, 0}, Case{100, 100}, Case{1000, 200}, Case{5, 0}, Case{2000, 200}})
        EXPECT_EQ(FltDlgGamma::positionOf(c.gamma), c.position) << c.gamma;
    for (const Case c :
         {Case{100, 100}, Case{31, 50}, Case{316, 150}, Case{10, -5}, Case{1000, 250}})
        EXPECT_EQ(FltDlgGamma::gammaAt(c.position), c.gamma) << c.position;
}

TEST_F(FltDlgTest, LinkedGammaMovesAllThreeAndTickingSnapsToTheGrid) {
    FltDlgGamma dialog(nullptr, *doc, false);
    dialog.linked = false;
    dialog.values = {150, 100, 100};
    run(dialog, [&] {
        (dialog.linkBox())->click();
        // Ticking the link takes the first value through the slider's whole steps: 150 lies at
        // 117.6, cut to 117, and position 117 gives 147.9, cut to 147. A typed value skips the
        // slider, so the 1.50 below stays exactly 150.
        EXPECT_EQ(dialog.values, (FltDlgAdjust::Values{147, 147, 147}));
        dialog.field(0)->setText(QStringLiteral("1.50"));
        EXPECT_EQ(dialog.values, (FltDlgAdjust::Values{150, 150, 150}));
        dialog.accept();
    });
    EXPECT_TRUE(dialog.linked);
}

TEST_F(FltDlgTest, GammaOnASingleColourLayerShowsOneAlphaValue) {
    FltDlgGamma dialog(nullptr, *doc, true);
    dialog.linked = false;
    run(dialog, [&] {
        // On a single-colour layer the dialog forces the link on, whatever was set before it
        // opened, and locks the box so it cannot be released.
        EXPECT_TRUE(dialog.linked);
        EXPECT_FALSE(dialog.field(1)->isEnabled());
        EXPECT_FALSE(dialog.linkBox()->isEnabled());
    });
}

TEST(FltDlgLevelKnobs, GammaKnobBetweenTheInputEnds) {
    // The setting lists channel, input low, gamma and input high first. The knob runs backwards on
    // a logarithmic scale: gamma 1000 sits at input low, 10 at input high and 100 halfway, so
    // 127.5 is cut to 127. A gamma of 5 is below the knob's reach and stays at input high, 120.
    // With both inputs at 50 there is no span and the knob stays at 50.
    struct Case {
        LevelSetting s;
        std::int32_t position;
    };
    for (const Case &c : {Case{{0, 0, 100, 255, 0, 255}, 127}, Case{{0, 0, 10, 255, 0, 255}, 255},
                          Case{{0, 0, 1000, 255, 0, 255}, 0}, Case{{0, 20, 5, 120, 0, 255}, 120},
                          Case{{0, 50, 100, 50, 0, 255}, 50}})
        EXPECT_EQ(FltDlgLevel::gammaKnobPosition(c.s), c.position) << c.s.gamma;
    EXPECT_EQ(FltDlgLevel::gammaAtKnob({0, 0, 100, 255, 0, 255}, 255), 10);
    EXPECT_EQ(FltDlgLevel::gammaAtKnob({0, 0, 100, 255, 0, 255}, 0), 1000);
    // With no span between the inputs there is nothing to divide by, and the result is the low end
    // of the knob's range, 10.
    EXPECT_EQ(FltDlgLevel::gammaAtKnob({0, 40, 100, 40, 0, 255}, 40), 10);
}

TEST(FltDlgLevelHistogram, FewPixelsDrawFullHeightAndManyScaleToTheCap) {
    DibDC32 image;
    ASSERT_TRUE(image.create(256, 20, true));
    LevelHistogram h;
    h.counts[3] = 1;
    h.counts[9] = 5;
    h.total = 6;
    h.maxCount = 5;
    FltDlgLevel::drawHistogram(h, image);
    // The top byte is masked off, so only the colour decides whether a pixel is black.
    const auto black = [&](int x, int y) { return (image.surface().pixel(x, y) & 0xFFFFFF) == 0; };
    // With so few pixels even a single one fills its column up to row 0, the top. Level 4 has no
    // pixels, and its column stays clear down to the bottom row.
    EXPECT_TRUE(black(3, 0));
    EXPECT_TRUE(black(9, 0));
    EXPECT_FALSE(black(4, 19));
    // The same image is drawn again, so the old bars have to go: column 9 was black up to the top.
    // Now 8000 is cut at the cap and fills the height, while 50 of 100 takes 10 of the 20 rows,
    // from row 10 down.
    h.counts[3] = 8000;
    h.counts[9] = 50;
    h.total = 8050;
    h.maxCount = 8000;
    FltDlgLevel::drawHistogram(h, image); // cap 100: 50 is half height
    EXPECT_TRUE(black(3, 0));
    EXPECT_FALSE(black(9, 9));
    EXPECT_TRUE(black(9, 10));
}

TEST_F(FltDlgTest, LevelsShiftCopiesTheChannelAndOkPassesCrossedInputs) {
    FltDlgLevel dialog(nullptr, *doc, false);
    dialog.channel = 1;
    int result = -1;
    result = run(dialog, [&] {
        // Histogram 3 gathers the three colours together, so each of the 96 x 80 pixels is counted
        // three times.
        EXPECT_EQ(dialog.histogram(3).total, 3u * 96 * 80);
        dialog.field(0)->setText(QStringLiteral("30"));
        EXPECT_EQ(dialog.settings[1].inLow, 30);
        // Without the copy flag a channel change only switches: channel 2 still has its own input
        // low of 0. Channel 1 is selected again so that the copy below takes the 30 from it.
        dialog.selectChannel(2, false);
        EXPECT_EQ(dialog.settings[2].inLow, 0);
        dialog.selectChannel(1, false);
        dialog.selectChannel(3, true);
        EXPECT_EQ(dialog.settings[3].inLow, 30);
        // The copy takes over the values but not the channel number, which must keep naming the
        // channel the setting belongs to.
        EXPECT_EQ(dialog.settings[3].channel, 3);
        // The field runs from 0.01 to 10.00 and keeps what is typed inside that; the knob
        // then sits at input high.
        dialog.field(1)->setText(QStringLiteral("0.05"));
        EXPECT_EQ(dialog.current().gamma, 5);
        EXPECT_EQ(dialog.field(1)->text(), QStringLiteral("0.05"));
        EXPECT_EQ(dialog.field(1)->format.min, 1);
        std::int32_t knob = -1;
        ASSERT_TRUE(dialog.getValue(1 << 16 | 1, knob));
        // A gamma of 5 lies beyond the knob's end at 10, so the knob rests at this channel's input
        // high, still 255, while the typed value is kept.
        EXPECT_EQ(knob, 255);
        // Typed key by key over the whole text, as a user replaces it.
        NumEdit *gamma = dialog.field(1);
        gamma->selectAll();
        // While typing, the texts "0" and "0.0" both mean zero, which the setting raises to 1. The
        // text itself is left alone, or the remaining digits could not be typed after it.
        for (const char c : std::string("0.07")) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
            QApplication::sendEvent(gamma, &key);
            if (c == '0') {
                EXPECT_EQ(dialog.current().gamma, 1) << "kept within the range";
            }
        }
        EXPECT_EQ(gamma->text(), QStringLiteral("0.07"));
        EXPECT_EQ(dialog.current().gamma, 7);
        gamma->setText(QStringLiteral("0.05"));
        // OK does not judge the setting: crossed inputs go to the filter, which refuses them.
        dialog.field(0)->setText(QStringLiteral("200"));
        dialog.field(2)->setText(QStringLiteral("100"));
        dialog.accept();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(sink.showed("レベル"));
    // OK returns with the channel selected last, so current() below reads setting 3 and not the
    // channel 1 the dialog opened with.
    EXPECT_EQ(dialog.channel, 3);
    EXPECT_EQ(dialog.current().inLow, 200);
    EXPECT_EQ(dialog.current().inHigh, 100);
    EXPECT_EQ(dialog.current().gamma, 5);
}

} // namespace
} // namespace morvane
