// Group 10: the selection and the masks. Every command names the mask it changes; a mask the
// command replaces, inserts or removes goes into the undo record, and the selection's drawing
// mask is reloaded when the current mask changed.
#include "core/base/byteFields.h"
#include "core/cmd/maskUndoRecord.h"
#include "core/cmd/paperCommands.h"
#include "core/cmd/polygonPointsExtra.h"
#include "core/paper/masks/selectionOps.h"
#include "core/paper/shapes/areaFill.h"
#include "core/paper/shapes/seedFill.h"
#include "platform/cp932.h"

#include <string>
#include <vector>

namespace morvane {

namespace {

constexpr std::size_t kNameSlot = 6;

std::int32_t bodySizeOf(std::uint8_t code) {
    switch (code) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 9:
    case 10:
    case 12:
    case 13:
        return 6;
    case 4:
    case 5:
    case 6:
    case 7:
    case 11:
        return 18;
    case 8:
    case 16:
    case 17:
        return 22;
    case 18:
    case 19:
        return 10;
    case 20:
    case 21:
        return 26;
    case 24:
        return static_cast<std::int32_t>(CoverageImageParams::kBodySize);
    default:
        return -1;
    }
}

// The undo operation of each command code.
std::uint8_t maskOp(std::uint8_t code) {
    static constexpr std::uint8_t ops[25] = {1,  2, 3, 4,  5,  6,  7,  8,  9,  10, 11, 13, 14,
                                             12, 0, 0, 15, 16, 17, 18, 19, 20, 0,  0,  21};
    return code < 25 ? ops[code] : 0;
}

// The name a rename command brings: given beside the live command, or the zero-terminated
// text inside a replayed command's extra data.
bool commandName(const CmdParam &command, std::string &out) {
    if (command.name) {
        out = command.name;
        return true;
    }
    if (!command.extra || command.extraLength <= 0)
        return false;
    const auto *begin = reinterpret_cast<const char *>(command.extra);
    std::size_t n = 0;
    while (n < static_cast<std::size_t>(command.extraLength) && begin[n] != 0)
        ++n;
    out = cp932ToUtf8(std::string(begin, n));
    return true;
}

SeedFillSettings searchSettings(const std::uint8_t *body) {
    SeedFillSettings settings;
    settings.antialias = (body[6] & 1) != 0;
    settings.tolerance = getU16(body + 8);
    const std::int32_t kind = body[10];
    settings.target = kind <= 2 ? kind : 0;
    settings.referenceRow = static_cast<std::int16_t>(getU16(body + 12));
    return settings;
}

struct SelectionCommand {
    SelectionCommand(CmdMngr &m, CmdParam &c, const SelectionParams &p)
        : manager(m), command(c), body(c.body), paper(m.paper()), params(p) {}

    CmdMngr &manager;
    CmdParam &command;
    const std::uint8_t *body;
    Paper &paper;
    SelectionParams params;
    // The mask that changed, the area and what happened to the list.
    std::int32_t changed = -1;
    Box rect;
    MaskSlotChange change;
    std::int32_t moveFrom = -1;
    bool renamed = false;
    std::string formerName;

    MaskList &masks() { return paper.masks(); }
    LayerCacheCtx &cache() { return manager.layerCache(); }

    // A new mask made by the command takes the place of mask b.
    std::int32_t replaceWith(std::unique_ptr<Mask> mask) {
        std::unique_ptr<Mask> old;
        if (!mask || !masks().replaceAt(params.maskIndex, std::move(mask), &old))
            return CmdMngr::kFailed;
        changed = params.maskIndex;
        rect = masks().at(changed)->rect();
        change = MaskSlotChange::exchanged(changed, std::move(old));
        return CmdMngr::kDone;
    }

    std::int32_t combined(std::int32_t index, std::unique_ptr<Mask> replaced) {
        if (index < 0)
            return CmdMngr::kFailed;
        changed = index;
        change = MaskSlotChange::fromCombine(index, std::move(replaced));
        return CmdMngr::kDone;
    }

    std::int32_t shape() {
        std::vector<Point> points;
        if (command.code <= 17) {
            points = {{getI32(body + 6), getI32(body + 10)},
                      {getI32(body + 14), getI32(body + 18)}};
        } else {
            std::optional<PolygonPointsExtra> polygon =
                PolygonPointsExtra::decode(command.extraBytes(), getI32(body + 6));
            if (!polygon)
                return CmdMngr::kBadParameter;
            points = std::move(polygon->points);
        }
        std::unique_ptr<Mask> replaced;
        std::int32_t index = params.maskIndex;
        const std::int32_t result = paper.selectShape(command.code, params, points.data(),
                                                      static_cast<std::int32_t>(points.size()),
                                                      &replaced, cache(), index, rect);
        if (result == 0)
            return CmdMngr::kIgnored;
        if (result != 1)
            return CmdMngr::kFailed;
        return combined(index, std::move(replaced));
    }

    std::int32_t search() {
        const SeedFillSettings settings = searchSettings(body);
        const Point seed{getI32(body + 14), getI32(body + 18)};
        Box searchRect;
        Box area;
        std::int32_t found;
        if (command.code == 20)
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
        CoverageImageParams image;
        if (!command.extra ||
            !CoverageImageParams::read(body, static_cast<std::size_t>(command.bodyLength),
                                       static_cast<std::size_t>(command.extraLength), image))
            return CmdMngr::kBadParameter;
        std::unique_ptr<Mask> replaced;
        std::int32_t index = image.maskIndex;
        if (!paper.maskFromCoverageImage(image, command.extra, &replaced, cache(), index, rect))
            return CmdMngr::kFailed;
        return combined(index, std::move(replaced));
    }

    std::int32_t rename() {
        const std::int32_t index = getU16(body);
        Mask *mask = masks().at(index);
        if (!mask)
            return CmdMngr::kFailed;
        std::string name;
        const bool named = commandName(command, name);
        // The name goes into the recording before the mask changes, so a lack of memory
        // leaves both as they were.
        const char *previous = command.name;
        command.name = named ? name.c_str() : nullptr;
        const bool recorded = manager.recordName(command, kNameSlot);
        command.name = previous;
        if (!recorded)
            return -10;
        changed = index;
        renamed = true;
        formerName = mask->name();
        if (named)
            mask->setName(name);
        return CmdMngr::kDone;
    }

    std::int32_t run() {
        const std::int32_t a = params.layerIndex;
        const std::int32_t b = params.maskIndex;
        switch (command.code) {
        case 0: {
            std::unique_ptr<Mask> old;
            if (!paper.selectLayerArea(a, b, &old, rect))
                return CmdMngr::kFailed;
            changed = b;
            change = MaskSlotChange::exchanged(b, std::move(old));
            return CmdMngr::kDone;
        }
        case 1: {
            std::unique_ptr<Mask> old;
            if (!paper.clearMask(b, &old, rect))
                return CmdMngr::kFailed;
            changed = b;
            change = MaskSlotChange::exchanged(b, std::move(old));
            return CmdMngr::kDone;
        }
        case 2: {
            std::unique_ptr<Mask> old;
            if (!paper.deleteMask(b, &old))
                return CmdMngr::kFailed;
            changed = b;
            change = MaskSlotChange::removed(b, std::move(old));
            return CmdMngr::kDone;
        }
        case 3:
            if (!paper.invertMask(b, rect))
                return CmdMngr::kFailed;
            changed = b;
            return CmdMngr::kDone;
        case 4: {
            const std::int32_t source = getU16(body + 6);
            const std::int32_t at = masks().duplicate(source, getU16(body + 8));
            if (at < 0)
                return CmdMngr::kFailed;
            if (source == 0)
                masks().renameToDefault(at);
            paper.clampMaskIndices();
            changed = at;
            change = MaskSlotChange::inserted(at);
            return CmdMngr::kDone;
        }
        case 5: {
            const std::int32_t target = getU16(body + 8);
            std::unique_ptr<Mask> old;
            if (params.mode < kMaskReplace || params.mode > kMaskIntersect ||
                !masks().applyMaskTo(getU16(body + 6), target, params.mode, &old))
                return CmdMngr::kFailed;
            changed = target;
            rect = masks().at(target)->rect();
            change = MaskSlotChange::exchanged(target, std::move(old));
            return CmdMngr::kDone;
        }
        case 6: {
            moveFrom = getU16(body + 6);
            const std::int32_t at = masks().moveMask(moveFrom, getU16(body + 8));
            if (at < 0)
                return CmdMngr::kFailed;
            masks().renumber();
            paper.setSecondMask(at);
            changed = at;
            return CmdMngr::kDone;
        }
        case 7: {
            const Mask *mask = masks().at(b);
            if (!mask)
                return CmdMngr::kFailed;
            return replaceWith(Mask::copyOf(masks(), {getI32(body + 6), getI32(body + 10)}, *mask));
        }
        case 8:
            return rename();
        case 9: {
            std::unique_ptr<Mask> replaced;
            const std::int32_t index = paper.maskFromLuminance(params, &replaced, cache(), rect);
            return combined(index, std::move(replaced));
        }
        case 10: {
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
        case 11: {
            const std::int32_t rx = static_cast<std::int16_t>(getU16(body + 6));
            const std::int32_t ry = static_cast<std::int16_t>(getU16(body + 8));
            return replaceWith(masks().growShrink(b, rx, ry, body[10] == 1));
        }
        case 12: {
            std::unique_ptr<Mask> old;
            if (!masks().cropToPaper(b, &old))
                return CmdMngr::kFailed;
            changed = b;
            rect = masks().at(b)->rect();
            change = MaskSlotChange::exchanged(b, std::move(old));
            return CmdMngr::kDone;
        }
        case 13: {
            std::unique_ptr<Mask> replaced;
            const std::int32_t index = paper.maskFromTransparent(params, &replaced, cache(), rect);
            return combined(index, std::move(replaced));
        }
        case 16:
        case 17:
        case 18:
        case 19:
            return shape();
        case 20:
        case 21:
            return search();
        case 24:
            return image();
        default:
            return CmdMngr::kBadCode;
        }
    }
};

} // namespace

std::int32_t selectionCommand(CmdMngr &manager, CmdParam &command, const CmdContext &) {
    const std::int32_t size = bodySizeOf(command.code);
    if (size < 0)
        return CmdMngr::kBadCode;
    if (command.bodyLength != size || !command.body)
        return CmdMngr::kBadParameter;
    Paper &paper = manager.paper();
    const std::uint8_t *body = command.body;
    SelectionParams params;
    params.layerIndex = getU16(body);
    params.maskIndex = getU16(body + 2);
    params.mode = body[4];
    params.noAntialias = body[5];
    UndoInfo info(kUndoKindMask, maskOp(command.code));
    info.takeBeforeState(paper);
    SelectionCommand run(manager, command, params);
    const std::int32_t result = run.run();
    if (result != CmdMngr::kDone)
        return result;
    // Inserting, removing or moving a mask may put another one at the current place.
    const bool listChanged = run.moveFrom >= 0 ||
                             run.change.kind() == MaskSlotChange::Kind::Inserted ||
                             run.change.kind() == MaskSlotChange::Kind::Removed;
    if (listChanged || run.changed == paper.currentMask()) {
        const Box whole{0, 0, paper.size().w, paper.size().h};
        paper.loadDrawMask(paper.currentMask(), manager.layerCache(), &whole);
    }
    info.layer = params.layerIndex;
    info.mask = run.changed;
    info.value = run.moveFrom >= 0 ? run.moveFrom : params.mode;
    info.rect = run.rect;
    if (run.renamed)
        info.obj1 = std::make_unique<std::string>(std::move(run.formerName));
    else if (run.moveFrom < 0 && info.op != MaskUndoRecord::kInvert)
        info.obj1 = std::make_unique<MaskSlotChange>(std::move(run.change));
    return fileUndo(manager, info);
}

} // namespace morvane
