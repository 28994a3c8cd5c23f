// The material list windows: a cold and a cached redraw of a 28-entry pen radius list and of
// a 100-tip pen-tip set of 512 x 512 image tips, each beside the pen-tip engine rendering the
// same icons alone; a pen change to another 512 x 512 image tip that the radius list follows
// (its image CRC included), beside the bare CRC of the image; the paper-tone list starting
// with a 500-item tone set, beside reading the set's bytes. Aims: a cold redraw within 1.3x of
// the bare icons, a cached redraw under 5 ms, a pen change under 1 ms.
//
// The windows are not shown: a pen change only reads the pen (its image CRC included), as the
// icons are drawn when a shown list paints. A cold radius list redraws every icon with its
// value label and reduced mark, nothing kept; its engine peer draws the same labels (the five
// text passes of a bare painter) and marks over its icons.
//
// Before timing, the radius list's whole cells and the tip set's icons (away from the size
// label and the reduced mark drawn over them) are checked against the engine's pixel for
// pixel, the whole cells are checked to
// come out the same when drawn again from what the lists keep, and the loaded tone set is
// saved again to the same bytes.
//
// Measured (Release, 8-core machine under a load of 2 to 5, one run): the radius list 220 us cold,
// 6.3 us cached, against the engine's own dabs 1.01 ms; the tip set 247 ms cold, 34 us cached,
// against the engine's 255 ms; a pen change 177 us through the list and 175 us by checksum;
// the tone set's start-up 183 ms from the list against 4.5 ms for its bytes alone.
#include "benchToolFrame.h"
#include "core/brush/penIconRenderer.h"
#include "core/brush/penShapeObj.h"
#include "core/materials/materialList.h"
#include "core/materials/textureMaterial.h"
#include "gui/materials/haloText.h"
#include "gui/materials/materialDraw.h"
#include "gui/materials/radiusListWnd.h"
#include "gui/materials/shpListWnd.h"
#include "gui/materials/toneListWnd.h"
#include "gui/settings/appProfile.h"
#include "gui/toolwnd/penWnd.h"
#include "gui/uiframe/dockWndDefault.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace morvane;

constexpr std::int32_t kSide = 32;          // standard icons
constexpr std::int32_t kPrevSizeMax = 1000; // the ini default
constexpr std::int32_t kTipCount = 100;
constexpr std::int32_t kToneCount = 500;

DockWndDefault record(std::int32_t index, const char *title) {
    DockWndDefault r;
    r.index = index;
    r.title = title;
    return r;
}

// A 512 x 512 image tip: a disc whose grey and radius depend on seed, so no two are equal.
bool makeImageTip(PenShapeObj &tip, std::int32_t seed) {
    Dib32 img;
    if (!img.create(512, 512, true))
        return false;
    const std::int32_t r = 120 + seed % 120;
    const std::uint32_t grey = static_cast<std::uint32_t>(seed * 7 % 200);
    for (std::int32_t y = 0; y < 512; ++y)
        for (std::int32_t x = 0; x < 512; ++x) {
            const std::int32_t dx = x - 256, dy = y - 256;
            *img.pixel32(x, y) = dx * dx + dy * dy < r * r
                                     ? 0xFF000000u | grey << 16 | grey << 8 | grey
                                     : 0xFFFFFFFFu;
        }
    return tip.setImageFromDib32(img);
}

std::vector<std::uint32_t> pixelsOf(const Dib32 &image) {
    std::vector<std::uint32_t> v;
    for (std::int32_t y = 0; y < image.height; ++y)
        v.insert(v.end(), image.pixel32(0, y), image.pixel32(0, y) + image.width);
    return v;
}

// --- the pen radius list ------------------------------------------------------------------------

struct RadiusFixture {
    QApplication &app_ = benchToolApp();
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "morvane_bench_lists";
    AppProfile profile;
    PenWnd pen;
    std::unique_ptr<RadiusListWnd> list;
    DibDC32 target;

    RadiusFixture() {
        std::filesystem::create_directories(folder);
        pen.create(nullptr, nullptr, record(PenWnd::kIndex, "ペン先"));
        profile.radiusAutoSort = false;
        list = std::make_unique<RadiusListWnd>(profile, folder.string(), kPrevSizeMax);
        list->links.tip = [this]() -> const PenShapeObj * { return &pen.editedTip(); };
        list->createWindow(nullptr, nullptr, record(RadiusListWnd::kIndex, "半径リスト"));
        list->radii().fillDefaults();
        list->syncFromPen(true, false);
        target.create(kSide, kSide * list->radii().count(), true);
    }
    std::int32_t count() { return list->radii().count(); }
    void drawAll() {
        for (std::int32_t n = 0; n < count(); ++n)
            list->drawCell(n, target, Box{0, n * kSide, kSide, kSide});
    }
};

// The engine's cell of radius list value v (tenths of a pixel) for the pen's tip: its icon,
// its size label drawn with a bare painter and the reduced mark when the icon is reduced.
struct RadiusEngine {
    PenIconRenderer renderer{nullptr};
    PenShapeObj work;
    DibDC32 canvas;
    std::string label;
    explicit RadiusEngine(const PenShapeObj &tip) {
        work.assign(tip);
        canvas.create(kSide, kSide, true);
    }
    bool draw(std::int32_t value) {
        work.params.shape.radius = value * 10;
        canvas.fillAll(0xFFF8F8F8);
        renderer.firstLimit = std::max(kSide - kSide / 2 - 2, 8) << 16;
        renderer.fit = 1;
        renderer.secondLimit = (kPrevSizeMax / 2) << 16;
        if (!renderer.setTarget(&canvas) || !renderer.setShape(work, 0x000000))
            return false;
        work.sizeLabel(label);
        QPainter painter(&canvas.surface());
        painter.setFont(listLabelFont());
        drawHaloText(canvas, painter, listLabelFont(), Box{2, kSide - 10, kSide - 4, 11},
                     QString::fromStdString(label), false, 0x000000);
        if (renderer.limited)
            drawReducedMark(canvas, Box{0, 0, kSide, kSide}, 1);
        return true;
    }
};

void BM_RadiusListCold(benchmark::State &state) {
    RadiusFixture f;
    for (auto _ : state) {
        f.list->radii().dropCells();
        f.drawAll();
    }
    state.SetItemsProcessed(state.iterations() * f.count());
}

void BM_RadiusListCached(benchmark::State &state) {
    RadiusFixture f;
    f.drawAll();
    for (auto _ : state)
        f.drawAll();
    state.SetItemsProcessed(state.iterations() * f.count());
}

void BM_RadiusEngine(benchmark::State &state) {
    RadiusFixture f;
    RadiusEngine engine(f.pen.editedTip());
    for (auto _ : state)
        for (std::int32_t n = 0; n < f.count(); ++n)
            benchmark::DoNotOptimize(engine.draw(f.list->radii().valueAt(n)));
    state.SetItemsProcessed(state.iterations() * f.count());
}

bool radiusCellsAgree() {
    RadiusFixture f;
    if (f.count() != 28)
        return false;
    f.drawAll();
    RadiusEngine engine(f.pen.editedTip());
    for (std::int32_t n = 0; n < f.count(); ++n) {
        const auto &cell = f.list->radii().entries[static_cast<std::size_t>(n)].cell;
        if (!cell || !engine.draw(f.list->radii().valueAt(n)) ||
            pixelsOf(*cell) != pixelsOf(engine.canvas))
            return false;
    }
    return true;
}

// The whole cells, labels and marks included, drawn cold and again from what the list kept:
// the same pixels each time.
bool radiusCellsStable() {
    RadiusFixture f;
    f.drawAll();
    const std::vector<std::uint32_t> first = pixelsOf(f.target);
    for (int pass = 0; pass < 2; ++pass) {
        f.target.fillAll(0xFF000000);
        if (pass == 1)
            f.list->radii().dropCells();
        f.drawAll();
        if (pixelsOf(f.target) != first)
            return false;
    }
    return true;
}

// --- the pen-tip set --------------------------------------------------------------------------

struct TipSetFixture {
    QApplication &app_ = benchToolApp();
    AppProfile profile;
    std::unique_ptr<ShpListWnd> list;
    DibDC32 target;

    TipSetFixture() {
        list = std::make_unique<ShpListWnd>(profile, kPrevSizeMax);
        list->createWindow(nullptr, nullptr, record(8, "ペン先集"));
        list->set().clear();
        for (std::int32_t i = 0; i < kTipCount; ++i) {
            auto tip = std::make_unique<PenShapeObj>(nullptr);
            if (makeImageTip(*tip, i))
                list->set().append(std::move(tip));
        }
        target.create(kSide, kSide * kTipCount, true);
    }
    void drawAll() {
        for (std::int32_t n = 0; n < list->set().count(); ++n)
            list->drawCell(n, target, Box{0, n * kSide, kSide, kSide});
    }
    void dropIcons() {
        for (std::int32_t n = 0; n < list->set().count(); ++n)
            list->set().at(n)->clearIconCache();
    }
};

struct TipEngine {
    PenIconRenderer renderer{nullptr};
    DibDC32 canvas;
    TipEngine() { canvas.create(kSide, kSide, true); }
    bool draw(const PenShapeObj &tip) {
        canvas.fillAll(0xFFF8F8F8);
        renderer.firstLimit = std::max(kSide / 2 - 2, 8) << 16;
        renderer.fit = 1;
        renderer.secondLimit = (kPrevSizeMax / 2) << 16;
        return renderer.setTarget(&canvas) && renderer.setShape(tip, 0x000000);
    }
};

void BM_TipSetCold(benchmark::State &state) {
    TipSetFixture f;
    for (auto _ : state) {
        f.dropIcons();
        f.drawAll();
    }
    state.SetItemsProcessed(state.iterations() * f.list->set().count());
}

void BM_TipSetCached(benchmark::State &state) {
    TipSetFixture f;
    f.drawAll();
    for (auto _ : state)
        f.drawAll();
    state.SetItemsProcessed(state.iterations() * f.list->set().count());
}

void BM_TipSetEngine(benchmark::State &state) {
    TipSetFixture f;
    TipEngine engine;
    for (auto _ : state)
        for (std::int32_t n = 0; n < f.list->set().count(); ++n)
            benchmark::DoNotOptimize(engine.draw(*f.list->set().at(n)));
    state.SetItemsProcessed(state.iterations() * f.list->set().count());
}

bool tipIconsAgree() {
    TipSetFixture f;
    if (f.list->set().count() != kTipCount)
        return false;
    f.drawAll();
    TipEngine engine;
    for (std::int32_t n = 0; n < kTipCount; ++n) {
        const PenShapeObj &tip = *f.list->set().at(n);
        if (!engine.draw(tip) || !tip.iconImage.isValid())
            return false;
        for (std::int32_t y = 0; y < kSide - 11; ++y)
            for (std::int32_t x = 0; x < kSide - 10; ++x) {
                const std::uint8_t *p = engine.canvas.getPixelPtr(x, y);
                const auto grey =
                    static_cast<std::uint8_t>((p[2] * 19595 + p[1] * 38469 + p[0] * 7472) >> 16);
                if (*tip.iconImage.getPixelPtr(x, y) != grey)
                    return false;
            }
    }
    return true;
}

// The set's cells drawn, and drawn again from the kept cells: the same pixels.
bool tipCellsStable() {
    TipSetFixture f;
    f.drawAll();
    const std::vector<std::uint32_t> first = pixelsOf(f.target);
    f.target.fillAll(0xFF000000);
    f.drawAll();
    return pixelsOf(f.target) == first;
}

// --- a pen change
// ---------------------------------------------------------------------------------

// The radius list over a pen whose tip switches between two 512 x 512 image tips.
struct PenChangeFixture {
    RadiusFixture radius;
    PenShapeObj tips[2] = {PenShapeObj(nullptr), PenShapeObj(nullptr)};
    std::int64_t turn = 0;
    PenChangeFixture() {
        makeImageTip(tips[0], 1);
        makeImageTip(tips[1], 2);
        radius.list->links.tip = [this]() -> const PenShapeObj * { return &tips[turn & 1]; };
    }
    bool change() {
        ++turn;
        return radius.list->syncFromPen(true, true);
    }
};

void BM_PenChange(benchmark::State &state) {
    PenChangeFixture f;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.change());
    state.SetItemsProcessed(state.iterations());
}

// The image CRC alone, of the tip the pen takes.
std::uint32_t imageCrc(const PenShapeObj &tip) {
    uLong crc = crc32(0, nullptr, 0);
    for (std::int32_t y = 0; y < tip.image.height; ++y)
        crc = crc32(crc, tip.image.getPixelPtr(0, y), static_cast<uInt>(tip.image.width));
    return static_cast<std::uint32_t>(crc);
}

void BM_PenChangeCrc(benchmark::State &state) {
    PenChangeFixture f;
    std::int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(imageCrc(f.tips[i++ & 1]));
    state.SetItemsProcessed(state.iterations());
}

bool penChangeFollows() {
    PenChangeFixture f;
    for (int i = 0; i < 2; ++i) {
        if (!f.change() || !f.radius.list->isZoomList())
            return false;
        // The list's cells are keyed on the CRC the bare peer computes.
        const PenShapeObj &tip = f.tips[f.turn & 1];
        PenShapeObj copy(nullptr);
        if (!copy.assign(tip) || !copy.updateChecksum() || copy.checksum != imageCrc(tip))
            return false;
    }
    return true;
}

// --- start-up with a tone set
// ---------------------------------------------------------------------

std::string toneSetPath() {
    return (std::filesystem::temp_directory_path() / "morvane_bench_lists" / "tones500.tns")
        .string();
}

bool writeToneSet() {
    std::filesystem::create_directories(std::filesystem::path(toneSetPath()).parent_path());
    MaterialItemList items;
    ToneMaterial holder(&items, "用紙トーン");
    for (std::int32_t i = 0; i < kToneCount; ++i) {
        ToneParams p = ToneListWnd::newToneParams();
        p.lines = 5 + i % 96;
        p.density = static_cast<float>(1 + i % 99);
        if (items.insertTone(i, p, 100, nullptr) != i)
            return false;
    }
    holder.select(0);
    return holder.saveSetFile(toneSetPath()) == 0;
}

std::vector<char> readBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The paper-tone window as the program makes it at start: its start-up set is loaded into the
// empty holder.
struct ToneStart {
    QApplication &app_ = benchToolApp();
    AppProfile profile;
    MaterialItemList items;
    ToneMaterial holder{&items, "用紙トーン"};
    std::unique_ptr<ToneListWnd> list;
    ToneStart() {
        profile.toneFile = toneSetPath();
        list = std::make_unique<ToneListWnd>(profile, false, &holder, false);
        list->createWindow(nullptr, nullptr, record(ToneListWnd::kPaperIndex, "用紙トーン集"));
    }
};

void BM_ToneStartUp(benchmark::State &state) {
    for (auto _ : state) {
        ToneStart start;
        benchmark::DoNotOptimize(start.holder.count());
    }
    state.SetItemsProcessed(state.iterations() * kToneCount);
}

void BM_ToneSetBytes(benchmark::State &state) {
    for (auto _ : state) {
        std::vector<char> bytes = readBytes(toneSetPath());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * kToneCount);
}

bool toneStartReadsTheSet() {
    ToneStart start;
    if (start.holder.count() != kToneCount)
        return false;
    const std::string again = toneSetPath() + ".again";
    start.holder.select(0);
    return start.holder.saveSetFile(again) == 0 && readBytes(again) == readBytes(toneSetPath());
}

} // namespace

int main(int argc, char **argv) {
    if (!writeToneSet()) {
        std::fprintf(stderr, "the tone set could not be written\n");
        return 1;
    }
    const struct {
        bool (*check)();
        const char *what;
    } checks[] = {
        {radiusCellsAgree, "the radius list's cells and the engine's differ"},
        {radiusCellsStable, "the radius list's cells changed when drawn again"},
        {tipCellsStable, "the pen-tip set's kept cells differ from the drawn ones"},
        {tipIconsAgree, "the pen-tip set's icons and the engine's differ"},
        {penChangeFollows, "the radius list did not follow the pen's image tip"},
        {toneStartReadsTheSet, "the tone list did not start with the whole set"},
    };
    for (const auto &c : checks)
        if (!c.check()) {
            std::fprintf(stderr, "%s\n", c.what);
            return 1;
        }
    benchmark::RegisterBenchmark("RadiusList/cold", BM_RadiusListCold);
    benchmark::RegisterBenchmark("RadiusList/cached", BM_RadiusListCached);
    benchmark::RegisterBenchmark("RadiusList/engine", BM_RadiusEngine);
    benchmark::RegisterBenchmark("TipSet/cold", BM_TipSetCold);
    benchmark::RegisterBenchmark("TipSet/cached", BM_TipSetCached);
    benchmark::RegisterBenchmark("TipSet/engine", BM_TipSetEngine);
    benchmark::RegisterBenchmark("PenChange/list", BM_PenChange);
    benchmark::RegisterBenchmark("PenChange/crc", BM_PenChangeCrc);
    benchmark::RegisterBenchmark("ToneStartUp/list", BM_ToneStartUp);
    benchmark::RegisterBenchmark("ToneStartUp/bytes", BM_ToneSetBytes);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
