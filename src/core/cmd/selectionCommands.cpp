// Group 10: the selection and the masks. Every command names the mask it changes; a mask the
// command replaces, inserts or removes goes into the undo record, and the selection's drawing
// mask is reloaded when the current mask changed.
#include "core/cmd/commandBody_p.h"
#include "core/cmd/maskUndoRecord_p.h"
#include "core/cmd/paperCommands.h"
#include "core/cmd/polygonPointsExtra.h"
#include "core/cmd/selectionBodies.h"
#include "core/cmd/textBodies.h"
#include "core/paper/masks/selectionOps.h"
#include "core/paper/shapes/areaFill.h"
#include "core/paper/shapes/seedFill.h"
#include "platform/cp932.h"

#include <string>
#include <variant>
#include <vector>

namespace morvane {

namespace {

// A selection command's body, decoded once by its code.
using SelectionCommandBody =
    std::variant<SelectionBody, MaskPairBody, SelectionOffsetBody, MaskRenameBody,
                 SelectionShapeBody, SelectionPolygonBody, SelectionSeedBody, TextImageBody>;

// The layer, mask and combine mode the command works with. The rename names only its mask,
// which the undo record keeps as its layer; the text image carries its own fields.
struct HeadOf {
    SelectionParams operator()(const MaskRenameBody &b) const { return {b.mask, 0, 0, 0}; }
    SelectionParams operator()(const TextImageBody &b) const {
        return {b.image.layerIndex, b.image.maskIndex, b.image.mode, 0};
    }
    // Overload resolution prefers the two plain overloads above for their bodies, which have no
    // head; every other body comes here.
    template <class Body> SelectionParams operator()(const Body &b) const { return b.head; }
};

// The undo operation of each command code.
std::uint8_t maskOp(std::uint8_t code) {
    // Indexed by command code. Codes 11 to 13 break the run (11 gives 13, 12 gives 14, 13 gives
    // 12), so the operation cannot be computed as code plus one. The zeros stand at 14, 15, 22 and
    // 23, which name no command.
    static constexpr std::uint8_t ops[25] = {1,  2, 3, 4,  5,  6,  7,  8,  9,  10, 11, 13, 14,
                                             12, 0, 0, 15, 16, 17, 18, 19, 20, 0,  0,  21};
    return code < 25 ? ops[code] : 0;
}

// The name a rename command brings: given beside the live command, or the zero-terminated
// text inside a replayed command's extra data.
bool commandName(const CmdParam &command, std::string &out) {
    // A live name is taken as it is; only the replayed text below is converted from code page 932.
    if (command.name) {
        out = command.name;
        return true;
    }
    if (!command.extra || command.extraLength <= 0)
        return false;
    // The scan is bounded by the length, so text without a terminator ends with the data. A zero
    // in the first byte gives an empty name, which still counts as a name.
    const auto *begin = reinterpret_cast<const char *>(command.extra);
    std::size_t n = 0;
    while (n < static_cast<std::size_t>(command.extraLength) && begin[n] != 0)
        ++n;
    out = cp932ToUtf8(std::string(begin, n));
    return true;
}

// Turns the raw fields into search settings: only bit 0 of the antialias field counts, a target
// above 2 falls back to 0, and the reference row regains its sign, so 65535 becomes -1.
SeedFillSettings searchSettings(const SelectionSeedBody &body) {
    SeedFillSettings settings;
    settings.antialias = (body.antialias & 1) != 0;
    settings.tolerance = body.tolerance;
    settings.target = body.target <= 2 ? body.target : 0;
    settings.referenceRow = static_cast<std::int16_t>(body.referenceRow);
    return settings;
}

// One run of a selection command. run picks the branch by code, and the branch leaves the changed
// slot, the area and the kind of change in the fields below, which select reads only after kDone.
// The manager, command, body and paper are held by reference, so the object must not outlive the
// call it serves.
struct SelectionCommand {
    SelectionCommand(CmdMngr &m, CmdParam &c, const SelectionCommandBody &b)
        : manager(m), command(c), body(b), paper(m.paper()), params(std::visit(HeadOf{}, b)) {}

    CmdMngr &manager;
    CmdParam &command;
    // The struct the command's code takes.
    const SelectionCommandBody &body;
    Paper &paper;
    SelectionParams params;
    // The mask that changed, the area and what happened to the list.
    std::int32_t changed = -1;
    Box rect;
    MaskSlotChange change;
    // Stays -1 unless a mask is moved; select tells a move by a value of 0 or more.
    std::int32_t moveFrom = -1;
    bool renamed = false;
    std::string formerName;

    MaskList &masks() { return paper.masks(); }
    // The body of the codes that name two slots or radii.
    const MaskPairBody &pair() const { return std::get<MaskPairBody>(body); }
    LayerCacheCtx &cache() { return manager.layerCache(); }

    // A new mask made by the command takes the place of mask b.
    std::int32_t replaceWith(std::unique_ptr<Mask> mask) {
        std::unique_ptr<Mask> old;
        // The null test comes first, so a source that could not be built fails before the list is
        // touched.
        if (!mask || !masks().replaceAt(params.maskIndex, std::move(mask), &old))
            return CmdMngr::kFailed;
        changed = params.maskIndex;
        // Read after the exchange, so this is the area of the new mask; the old one leaves with
        // the change.
        rect = masks().at(changed)->rect();
        change = MaskSlotChange::exchanged(changed, std::move(old));
        return CmdMngr::kDone;
    }

    // Shared ending of the commands that combine an area into a mask. A negative index means the
    // paper could not do it, and then the fields stay untouched.
    std::int32_t combined(std::int32_t index, std::unique_ptr<Mask> replaced) {
        if (index < 0)
            return CmdMngr::kFailed;
        changed = index;
        change = MaskSlotChange::fromCombine(index, std::move(replaced));
        return CmdMngr::kDone;
    }

    std::int32_t shape() {
        std::vector<Point> points;
        if (const auto *shape = std::get_if<SelectionShapeBody>(&body)) {
            // A box or ellipse is passed on as its two corners, so the paper call below takes the
            // same point list for every shape.
            points = {shape->first, shape->second};
        } else {
            const auto &outline = std::get<SelectionPolygonBody>(body);
            // The cast makes a count of 2 to the 31st or more negative, and decode refuses that as
            // below its minimum.
            std::optional<PolygonPointsExtra> polygon = PolygonPointsExtra::decode(
                command.extraBytes(), static_cast<std::int32_t>(outline.count));
            if (!polygon)
                return CmdMngr::kBadParameter;
            points = std::move(polygon->points);
        }
        std::unique_ptr<Mask> replaced;
        std::int32_t index = params.maskIndex;
        // index is a local copy of the requested mask, so the slot that stands in it after the
        // call is the one recorded. A result of 0 means nothing to do, 1 success, and other values
        // failure.
        const std::int32_t result = paper.selectShape(command.code, params, points.data(),
                                                      static_cast<std::int32_t>(points.size()),
                                                      &replaced, cache(), index, rect);
        if (result == 0)
            return CmdMngr::kIgnored;
        if (result != 1)
            return CmdMngr::kFailed;
        return combined(index, std::move(replaced));
    }

    // Works in two steps: a search over the layer finds the area, then copyMaskAt combines it into
    // the mask. The copy is handed only the layer cache and the area from the search, so the cache
    // must not be reused between the two.
    std::int32_t search() {
        const auto &search = std::get<SelectionSeedBody>(body);
        const SeedFillSettings settings = searchSettings(search);
        const Point seed = search.seed;
        Box searchRect;
        Box area;
        std::int32_t found;
        // The seed is 16.16. SeedFill takes it unchanged, while the colour range takes whole
        // pixels: 163840 is 2.5 and becomes pixel 2, and a negative seed rounds down, so -0.5
        // becomes -1.
        if (command.code == kSelectSeed)
            found = paper.SeedFill(params.layerIndex, seed, settings, cache(), nullptr, searchRect,
                                   area);
        else
            found = paper.ColorRangeFill(params.layerIndex, {seed.x >> 16, seed.y >> 16}, settings,
                                         cache(), searchRect, area, nullptr);
        if (found == 0)
            return CmdMngr::kIgnored;
        if (found != 1)
            return CmdMngr::kFailed;
        std::unique_ptr<Mask> replaced;
        std::int32_t index = params.maskIndex;
        if (!paper.copyMaskAt(index, params.mode, &replaced, cache(), area))
            return CmdMngr::kFailed;
        rect = area;
        return combined(index, std::move(replaced));
    }

    std::int32_t image() {
        const CoverageImageParams &image = std::get<TextImageBody>(body).image;
        // The image's stated size is tested against the extra data before the paper gets the
        // pointer to it.
        if (!command.extra || !image.fits(static_cast<std::size_t>(command.extraLength)))
            return CmdMngr::kBadParameter;
        std::unique_ptr<Mask> replaced;
        std::int32_t index = image.maskIndex;
        if (!paper.maskFromCoverageImage(image, command.extra, &replaced, cache(), index, rect))
            return CmdMngr::kFailed;
        return combined(index, std::move(replaced));
    }

    std::int32_t rename() {
        const std::int32_t index = std::get<MaskRenameBody>(body).mask;
        Mask *mask = masks().at(index);
        if (!mask)
            return CmdMngr::kFailed;
        std::string name;
        const bool named = commandName(command, name);
        // The name goes into the recording before the mask changes, so a lack of memory
        // leaves both as they were.
        const char *previous = command.name;
        // The command points at the decoded name only while it is recorded, so a replayed name is
        // recorded just like a live one. The old pointer must return before this method ends,
        // because name is a local string.
        command.name = named ? name.c_str() : nullptr;
        const bool recorded = manager.recordName(command, MaskRenameBody::kNameSlotAt);
        command.name = previous;
        if (!recorded)
            return CmdMngr::kNoNameBuffer;
        changed = index;
        renamed = true;
        // Taken before setName overwrites it; select moves it into the undo information.
        formerName = mask->name();
        // Without a name the mask keeps its own, but the command still succeeds and is filed for
        // undo.
        if (named)
            mask->setName(name);
        return CmdMngr::kDone;
    }

    // Each branch must set changed before it returns kDone, because select compares it with the
    // current mask and files it. The branches read the body with std::get, which throws for the
    // wrong type, so the cases here must agree with the pairing in withSelectionBody.
    std::int32_t run() {
        const std::int32_t a = params.layerIndex;
        const std::int32_t b = params.maskIndex;
        switch (command.code) {
        case kSelectAll: {
            std::unique_ptr<Mask> old;
            if (!paper.selectLayerArea(a, b, &old, rect))
                return CmdMngr::kFailed;
            changed = b;
            change = MaskSlotChange::exchanged(b, std::move(old));
            return CmdMngr::kDone;
        }
        case kSelectNone: {
            std::unique_ptr<Mask> old;
            if (!paper.clearMask(b, &old, rect))
                return CmdMngr::kFailed;
            changed = b;
            change = MaskSlotChange::exchanged(b, std::move(old));
            return CmdMngr::kDone;
        }
        case kSelectDeleteMask: {
            std::unique_ptr<Mask> old;
            if (!paper.deleteMask(b, &old))
                return CmdMngr::kFailed;
            changed = b;
            // Recording a removal, not an exchange, also makes select reload the drawing mask
            // whichever slot was deleted.
            change = MaskSlotChange::removed(b, std::move(old));
            return CmdMngr::kDone;
        }
        // No old mask is kept, since inverting again restores it; change stays at its default and
        // select recognises the case by the undo operation.
        case kSelectInvert:
            if (!paper.invertMask(b, rect))
                return CmdMngr::kFailed;
            changed = b;
            return CmdMngr::kDone;
        case kMaskToNew: {
            const std::int32_t source = pair().first;
            const std::int32_t at = masks().duplicate(source, pair().second);
            if (at < 0)
                return CmdMngr::kFailed;
            // A copy of mask 0 gets a default name; copies of other masks are left as duplicate
            // made them.
            if (source == 0)
                masks().renameToDefault(at);
            // Runs after the insertion, so the paper's mask indices are checked against the new
            // list.
            paper.clampMaskIndices();
            changed = at;
            change = MaskSlotChange::inserted(at);
            return CmdMngr::kDone;
        }
        case kMaskOnto: {
            const std::int32_t target = pair().second;
            std::unique_ptr<Mask> old;
            // The mode is tested before applyMaskTo, so an unknown one fails with the target
            // unchanged.
            if (params.mode < kMaskReplace || params.mode > kMaskIntersect ||
                !masks().applyMaskTo(pair().first, target, params.mode, &old))
                return CmdMngr::kFailed;
            changed = target;
            rect = masks().at(target)->rect();
            change = MaskSlotChange::exchanged(target, std::move(old));
            return CmdMngr::kDone;
        }
        case kMaskMove: {
            // Set before the move is known to work; this does no harm, as select ignores the
            // fields when the result is not kDone.
            moveFrom = pair().first;
            const std::int32_t at = masks().moveMask(moveFrom, pair().second);
            if (at < 0)
                return CmdMngr::kFailed;
            // The list is renumbered only after a successful move, and the paper's second mask is
            // then set to the slot where the mask landed.
            masks().renumber();
            paper.setSecondMask(at);
            changed = at;
            return CmdMngr::kDone;
        }
        case kSelectOffset: {
            const Mask *mask = masks().at(b);
            if (!mask)
                return CmdMngr::kFailed;
            // The offset is in whole pixels, not 16.16. The copy is built from the untouched mask
            // and then takes its place, so the original is available for undo.
            return replaceWith(
                Mask::copyOf(masks(), std::get<SelectionOffsetBody>(body).offset, *mask));
        }
        case kMaskRename:
            return rename();
        case kSelectFromLuminance: {
            std::unique_ptr<Mask> replaced;
            const std::int32_t index = paper.maskFromLuminance(params, &replaced, cache(), rect);
            // A failure needs no test here, since combined turns a negative index into kFailed.
            return combined(index, std::move(replaced));
        }
        case kSelectFromOpacity: {
            LayerBase *layer = paper.layers().at(a);
            if (!layer)
                return CmdMngr::kFailed;
            std::unique_ptr<Mask> replaced;
            const std::int32_t index =
                layer->type() == kLayerTypeFolder
                    ? paper.maskFromFolderOpacity(b, params.mode, a, &replaced, rect)
                    : paper.maskFromLayerOpacity(b, params.mode, *layer, &replaced, rect);
            return combined(index, std::move(replaced));
        }
        case kSelectGrow: {
            const MaskPairBody grow = pair();
            // The radii travel as unsigned values and regain their sign here, so 65533 becomes -3.
            // Only a flag of exactly 1 asks for growing.
            const std::int32_t rx = static_cast<std::int16_t>(grow.first);
            const std::int32_t ry = static_cast<std::int16_t>(grow.second);
            return replaceWith(masks().growShrink(b, rx, ry, grow.flag == 1));
        }
        case kSelectCropToPaper: {
            std::unique_ptr<Mask> old;
            if (!masks().cropToPaper(b, &old))
                return CmdMngr::kFailed;
            changed = b;
            // Read after the crop, so the area is that of the cropped mask.
            rect = masks().at(b)->rect();
            change = MaskSlotChange::exchanged(b, std::move(old));
            return CmdMngr::kDone;
        }
        case kSelectFromTransparency: {
            std::unique_ptr<Mask> replaced;
            const std::int32_t index = paper.maskFromTransparent(params, &replaced, cache(), rect);
            return combined(index, std::move(replaced));
        }
        case kSelectBox:
        case kSelectEllipse:
        case kSelectPolygon:
        case kSelectFree:
            return shape();
        case kSelectSeed:
        case kSelectColourRange:
            return search();
        case kSelectText:
            return image();
        default:
            return CmdMngr::kBadCode;
        }
    }
};

// Runs one decoded command, refreshes the drawing mask and files the undo information.
std::int32_t select(CmdMngr &manager, CmdParam &command, const SelectionCommandBody &body) {
    Paper &paper = manager.paper();
    UndoInfo info(maskOp(command.code));
    // Must come before the run, because a command may change the paper's mask indices as well as
    // the masks.
    info.takeBeforeState(paper);
    SelectionCommand run(manager, command, body);
    const std::int32_t result = run.run();
    // Anything but kDone leaves here, so a failed or ignored command files no undo record and
    // reloads nothing.
    if (result != CmdMngr::kDone)
        return result;
    // Inserting, removing or moving a mask may put another one at the current place.
    const bool listChanged = run.moveFrom >= 0 ||
                             run.change.kind() == MaskSlotChange::Kind::Inserted ||
                             run.change.kind() == MaskSlotChange::Kind::Removed;
    // The changed slot alone does not decide: with mask 2 current, removing mask 1 puts another
    // mask at 2 although changed is 1.
    if (listChanged || run.changed == paper.currentMask()) {
        // The whole paper is reloaded, not just the changed area, since a different mask may now
        // be current.
        const Box whole{0, 0, paper.size().w, paper.size().h};
        paper.loadDrawMask(paper.currentMask(), manager.layerCache(), &whole);
    }
    info.rect = run.rect;
    // The special cases are tested first because a rename, a move and an inversion leave change at
    // its default; only the remaining commands have a slot change to hand over.
    if (run.renamed)
        info.changes = {undoChange::MaskRenamed{run.changed, std::move(run.formerName)}};
    else if (run.moveFrom >= 0)
        info.changes = {undoChange::MaskMoved{run.changed, run.moveFrom}};
    else if (info.op == MaskUndoRecord::kInvert)
        info.changes = {undoChange::MaskInverted{run.changed}};
    else
        info.changes = {undoChange::MaskSlotChanged{run.changed, std::move(run.change)}};
    // The masks have already changed by now, and the result of filing becomes the result of the
    // command.
    return fileUndo(manager, info);
}

} // namespace

// Chooses the body type by code, decodes the body as that type and passes it on as the variant, so
// the later steps need no templates. A code without a body type ends as kBadCode.
std::int32_t selectionCommand(CmdMngr &manager, CmdParam &command, const CmdContext &) {
    return withSelectionBody<std::int32_t>(
        command.code,
        [&](auto type) {
            using Body = typename decltype(type)::type;
            return withBody<Body>(manager, command, [](CmdMngr &m, CmdParam &c, const Body &body) {
                // The temporary variant lives until select returns, which the reference kept in
                // SelectionCommand relies on.
                return select(m, c, SelectionCommandBody{body});
            });
        },
        CmdMngr::kBadCode);
}

} // namespace morvane
