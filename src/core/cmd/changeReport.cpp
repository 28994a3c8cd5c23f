/*
 * Turns the changes held in an undo record into a report of the parts touched, the layer and mask
 * concerned, and where the picture changed. changeReportOf first sets aside a stroke or fill that
 * painted nothing, then visits the changes with PartsOf, whose overloads add part bits to one
 * shared report. Differences between the before and after states add further bits. The extent of
 * the picture change is chosen last, because that choice reads the collected bits.
 */
#include "core/cmd/changeReport.h"

#include "core/cmd/undoInfo.h"

#include <type_traits>
#include <variant>

namespace morvane {

namespace {

using namespace undoChange;
using Report = ChangeReport;

// What one kind of change touches, by the change's own type.
struct PartsOf {
    // Held by reference, so the bits of successive changes add up in the caller's report.
    Report &out;

    void layers(std::uint32_t parts, std::int32_t layer) {
        out.parts |= parts;
        // A second layer makes it several.
        out.layer = out.layer == -1 || out.layer == layer ? layer : -1;
    }
    // A null slot means that only pixels changed. With a slot, the list bit is added just for an
    // insertion or a removal; other kinds leave the list as it was.
    void mask(std::int32_t index, const MaskSlotChange *slot) {
        out.parts |= Report::kMaskPixels;
        out.mask = index;
        if (slot && (slot->kind() == MaskSlotChange::Kind::Inserted ||
                     slot->kind() == MaskSlotChange::Kind::Removed))
            out.parts |= Report::kMaskList;
    }

    void operator()(const std::monostate &) {}
    void operator()(const AddedLayer &c) { layers(Report::kLayerList, c.index); }
    void operator()(const RemovedLayer &c) { layers(Report::kLayerList, c.index); }
    void operator()(const RemovedFolder &c) { layers(Report::kLayerList, c.index); }
    void operator()(const ReplacedLayer &c) { layers(Report::kLayerPixels, c.index); }
    void operator()(const MovedLayer &c) { layers(Report::kLayerList, c.to); }
    void operator()(const MovedFolder &c) { layers(Report::kLayerList, c.to); }
    void operator()(const ShiftedDepths &c) { layers(Report::kLayerList, c.first); }
    void operator()(const RemovedRun &c) { layers(Report::kLayerList, c.first); }
    void operator()(const InsertedRun &c) { layers(Report::kLayerList, c.first); }
    void operator()(const ExchangedRun &c) { layers(Report::kLayerPixels, c.index); }
    void operator()(const ExchangedStored &c) { layers(Report::kLayerPixels, c.index); }
    void operator()(const MergedLayers &c) {
        layers(Report::kLayerList | Report::kLayerPixels, c.index);
    }
    void operator()(const ReplacedPair &c) {
        layers(Report::kLayerPixels, c.index);
        layers(Report::kLayerPixels, c.upperIndex);
    }
    void operator()(const SplitLayer &c) {
        layers(Report::kLayerList | Report::kLayerPixels, c.index);
    }
    void operator()(const CollapsedRun &c) {
        layers(Report::kLayerList | Report::kLayerPixels, c.first);
    }
    void operator()(const Recoloured &c) { layers(Report::kLayerAttributes, c.index); }
    void operator()(const Retextured &c) { layers(Report::kLayerAttributes, c.index); }
    void operator()(const ReplacedExtraPlanes &c) { layers(Report::kLayerPixels, c.index); }
    void operator()(const ReplacedAlphaPlane &c) { layers(Report::kLayerPixels, c.index); }
    void operator()(const ChangedAttributes &c) { layers(Report::kLayerAttributes, c.index); }
    void operator()(const PaperResolution &) { out.parts |= Report::kResolution; }
    void operator()(const PaperColour &) {
        out.parts |= Report::kPaperColour | Report::kWholePaper;
    }
    void operator()(const BackgroundLayer &c) {
        out.parts |= Report::kPaperColour | Report::kWholePaper;
        layers(Report::kLayerList, c.index);
    }
    void operator()(const LayerVisibility &) {
        out.parts |= Report::kLayerAttributes | Report::kWholePaper;
    }
    void operator()(const PaperGeometry &c) {
        out.parts |= Report::kPaperSize | Report::kWholePaper;
        out.move = PaperMove{c.oldSize, c.newSize, c.offset, c.resampled};
    }
    void operator()(const CroppedLayers &) {
        out.parts |= Report::kLayerPixels | Report::kWholePaper;
        // The change is reported for no single layer, so an index left by an earlier change is
        // dropped.
        out.layer = -1;
    }
    void operator()(const LayerAndMask &c) {
        out.parts |= Report::kWholePaper;
        layers(Report::kLayerList, c.index);
        mask(c.change.index(), &c.change);
    }
    void operator()(const MaskInverted &c) { mask(c.mask, nullptr); }
    // Sets the fields directly instead of calling mask(), which would also report changed mask
    // pixels.
    void operator()(const MaskMoved &c) {
        out.parts |= Report::kMaskList;
        out.mask = c.mask;
    }
    void operator()(const MaskRenamed &c) {
        out.parts |= Report::kMaskList;
        out.mask = c.mask;
    }
    void operator()(const MaskSlotChanged &c) { mask(c.mask, &c.change); }
    void operator()(const StrokedPixels &c) { layers(Report::kLayerPixels, c.layer); }
    void operator()(const FilledPixels &c) { layers(Report::kLayerPixels, c.layer); }
};

// Pixels drawn into a layer where nothing was changed (the rectangle missed the layer, or
// its channels were protected) change nothing at all.
bool paintsNothing(const UndoInfo &info) {
    const auto pixelsOnly = [](const UndoChange &c) {
        return std::holds_alternative<StrokedPixels>(c) || std::holds_alternative<FilledPixels>(c);
    };
    // The empty rectangle alone is not enough: for other changes changeReportOf reads it as the
    // whole picture. This test therefore has to run before the extent is chosen.
    return pixelsOnly(info.changes[0]) && info.single() && info.rect.isEmpty();
}

} // namespace

// Parts, layer, mask and picture area hold in both directions; only the painted flag and the paper
// move depend on the direction.
ChangeReport ChangeReport::reversed() const {
    ChangeReport back = *this;
    // Taking a change back draws it at once.
    back.painted = false;
    if (move)
        back.move = move->reversed();
    return back;
}

ChangeReport changeReportOf(const UndoInfo &info) {
    Report report;
    // The default report has no part bits and an unchanged picture, so empty() is true for it.
    if (paintsNothing(info))
        return report;
    PartsOf parts{report};
    for (const UndoChange &change : info.changes)
        std::visit(parts, change);
    // These comparisons catch side effects that the change types do not name, such as a layer
    // command that also selects another layer.
    if (info.before.currentLayer != info.after.currentLayer)
        report.parts |= Report::kCurrentLayer;
    if (info.before.layerCount != info.after.layerCount)
        report.parts |= Report::kLayerList;
    if (info.before.maskCount != info.after.maskCount ||
        info.before.currentMask != info.after.currentMask ||
        info.before.secondMask != info.after.secondMask)
        report.parts |= Report::kMaskList;
    // Masks, the dpi and the current layer show nowhere in the composite.
    const std::uint32_t shown = Report::kLayerPixels | Report::kLayerList |
                                Report::kLayerAttributes | Report::kPaperColour |
                                Report::kPaperSize;
    // The order matters: an unchanged picture wins over any rectangle, and an empty rectangle then
    // stands for the whole picture. An inverted mask alone sets only kMaskPixels, which is not in
    // shown, so it ends as Unchanged whatever its rectangle.
    if (info.pictureUnchanged || !report.has(shown))
        report.picture = Report::Picture::Unchanged;
    else if (info.rect.isEmpty())
        report.picture = Report::Picture::Whole;
    else {
        report.picture = Report::Picture::Area;
        // Filled in for Area only; with the other two values rect keeps its empty default and must
        // not be read as an extent.
        report.rect = info.rect;
    }
    return report;
}

} // namespace morvane
