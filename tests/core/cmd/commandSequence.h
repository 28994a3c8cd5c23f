#pragma once

// Random sequences of the recorded commands (paper, layer, selection, fill and filter groups,
// strokes, pen changes, undo and redo) on a small paper, and the promises every sequence
// must keep:
//   undo-all    undoing everything gives the paper the sequence started from, bit for bit;
//   redo-all    redoing what undo-all undid then gives the last paper;
//   script      the recording saved as a script and replayed into a new document gives the
//               last paper;
//   paper file  the paper saved as a paper file and opened through the open command gives
//               the last paper;
//   PSD         the paper saved as a PSD file and opened through the PSD open command keeps
//               what PSD holds (commandSequencePsd.h);
//   report      every step's change report names what it changed: a change to the picture,
//               the masks or the current layer is reported, and the composite redrawn where
//               the report says is the picture;
// and every undo and redo leaves the current layer its record chooses (stepHistory).
// A failing sequence shrinks to a shortest one that fails the same promise, printed as a list
// of commands. The test suite runs fixed seeds; bench/commandSequences runs many more.

#include "core/base/byteFields.h"
#include "core/base/xdib32.h"
#include "core/blend/blendModeTable.h"
#include "core/cmd/changeReport.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/cmdPlayer.h"
#include "core/cmd/paperFileLoader.h"
#include "core/cmd/paperUndoRecord.h"
#include "core/cmd/strokeEngineHooks.h"
#include "core/cmd/undoRecord.h"
#include "core/fileio/blockPaperFileLoader.h"
#include "core/fileio/paperFileArgs.h"
#include "core/fileio/paperFileWriter.h"
#include "core/fileio/scriptFile.h"
#include "core/paper/layers/compositor.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerDesc.h"
#include "core/paper/layers/layerInfo.h"
#include "platform/file.h"
#include "support/liveContext.h"

#include "commandSequencePsd.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace morvane::sequence {

// One step of a sequence. Everything it needs is in its own data, so a step means the same
// wherever it lands in a shrunk sequence (an index that no longer exists is refused).
struct Action {
    enum class Kind { Command, Stroke, Pen, Undo, Redo };
    Kind kind = Kind::Command;
    std::uint8_t group = 0;
    std::uint8_t code = 0;
    std::vector<std::uint8_t> body;
    // A command's extra data; a stroke's points, 12 bytes each (x, y in 16.16, pressure).
    std::vector<std::uint8_t> extra;
    // A stroke's layer; a pen change's kind, tip radius in hundredths, aspect and ratio.
    std::int32_t a = 0, b = 0, c = 0, d = 0;
};

inline const char *groupName(std::uint8_t group) {
    switch (group) {
    case kGroupPaper:
        return "paper";
    case kGroupLayer:
        return "layer";
    case kGroupSelection:
        return "selection";
    case kGroupFill:
        return "fill";
    case kGroupFilter:
        return "filter";
    default:
        return "group";
    }
}

inline std::string describe(const Action &x) {
    std::ostringstream out;
    switch (x.kind) {
    case Action::Kind::Undo:
        return "undo";
    case Action::Kind::Redo:
        return "redo";
    case Action::Kind::Pen:
        out << "pen kind " << x.a << " radius " << x.b << " aspect " << x.c << " ratio " << x.d;
        return out.str();
    case Action::Kind::Stroke:
        out << "stroke on layer " << x.a << ":";
        for (std::size_t i = 0; i + 12 <= x.extra.size(); i += 12)
            out << " (" << getI32(x.extra.data() + i) / 65536.0 << ", "
                << getI32(x.extra.data() + i + 4) / 65536.0 << ", p "
                << getI32(x.extra.data() + i + 8) << ")";
        return out.str();
    case Action::Kind::Command:
        break;
    }
    out << groupName(x.group) << " " << int(x.group) << "/" << int(x.code) << " body";
    static const char *hex = "0123456789abcdef";
    for (std::size_t i = 0; i < x.body.size(); ++i)
        out << (i % 4 == 0 ? " " : "") << hex[x.body[i] >> 4] << hex[x.body[i] & 15];
    if (!x.extra.empty())
        out << " + " << x.extra.size() << " extra bytes";
    return out.str();
}

inline std::string describe(const std::vector<Action> &actions) {
    std::string all;
    for (std::size_t i = 0; i < actions.size(); ++i)
        all += "  " + std::to_string(i + 1) + ". " + describe(actions[i]) + "\n";
    return all;
}

// Everything the promises compare: the paper's size, resolution and colour, the current
// layer and masks, every layer's kind, name, attributes, rectangle, colour, pixels and extra
// planes, every mask's name, rectangle and values.
struct Snapshot {
    std::vector<std::int64_t> values;
    std::vector<std::string> names;
    bool operator==(const Snapshot &) const = default;

    // Where two snapshots part, for the message.
    static std::string difference(const Snapshot &a, const Snapshot &b) {
        if (a.names != b.names) {
            std::string both = "names";
            for (const std::string &n : a.names)
                both += " \"" + n + "\"";
            both += " against";
            for (const std::string &n : b.names)
                both += " \"" + n + "\"";
            return both;
        }
        const std::size_t n = std::min(a.values.size(), b.values.size());
        for (std::size_t i = 0; i < n; ++i)
            if (a.values[i] != b.values[i])
                return "value " + std::to_string(i) + ": " + std::to_string(a.values[i]) +
                       " against " + std::to_string(b.values[i]);
        return std::to_string(a.values.size()) + " values against " +
               std::to_string(b.values.size());
    }

    // Undo, redo and a replay may leave another layer current than the live run: a stroke
    // makes its layer current and its undo record, like every pixel and mask record, does not
    // choose the current layer back (stepHistory checks what each record chooses). Those
    // promises compare without it (withCurrentLayer false) unless every undo and redo of the
    // sequence, and the last of undo-all and redo-all, chose it.
    // The second mask is the row the mask window shows chosen, which the paper file does not
    // hold: the file's promise compares without it (withSecondMask false).
    static Snapshot of(const Paper &paper, bool withCurrentLayer = true,
                       bool withSecondMask = true) {
        Snapshot s;
        s.addPaper(paper);
        s.add(withCurrentLayer ? paper.currentLayer() : -1);
        s.add(paper.currentMask());
        s.add(withSecondMask ? paper.secondMask() : -1);
        s.addLayers(paper);
        s.addMasks(paper);
        return s;
    }
    // What a paper file keeps of the picture: the paper and its layers, which rows are chosen
    // and the masks left out.
    static Snapshot pictureOf(const Paper &paper) {
        Snapshot s;
        s.addPaper(paper);
        s.addLayers(paper);
        return s;
    }
    // The masks alone, which row is chosen left out.
    static Snapshot masksOf(const Paper &paper) {
        Snapshot s;
        s.addMasks(paper);
        return s;
    }

private:
    void add(std::int64_t v) { values.push_back(v); }
    void addPaper(const Paper &paper) {
        add(paper.size().w);
        add(paper.size().h);
        add(paper.resolution());
        // The paper colour's top byte is not part of it: a new paper starts with 0xFF there,
        // the colour command and the paper file hold 24 bits.
        add(paper.paperColor() & 0xFFFFFF);
    }
    void addLayers(const Paper &paper) {
        const LayerList &layers = paper.layers();
        add(layers.count());
        for (std::int32_t i = 0; i < layers.count(); ++i) {
            const LayerBase &l = *layers.at(i);
            const LayerAttrs &a = l.attrs();
            names.push_back(l.name());
            const Box r = l.rect();
            for (std::int64_t v :
                 {std::int64_t{l.type()}, std::int64_t{a.visible}, std::int64_t{a.alphaProtect},
                  std::int64_t{a.colorProtect}, std::int64_t{a.blendMode}, std::int64_t{a.opacity},
                  std::int64_t{a.clipping}, std::int64_t{a.depth}, std::int64_t{r.x},
                  std::int64_t{r.y}, std::int64_t{r.w}, std::int64_t{r.h}, std::int64_t{l.color()}})
                add(v);
            if (l.type() == kLayerTypeFolder)
                continue;
            for (std::int32_t y = r.y; y < r.y + r.h; ++y)
                for (std::int32_t x = r.x; x < r.x + r.w; ++x) {
                    std::uint32_t v = 0;
                    add(l.getPixel({x, y}, v) ? std::int64_t{v} : -1);
                }
            // The extra planes of border and bleed strokes; a layer keeps them, empty, once
            // made, so an absent plane reads as zeros.
            std::vector<std::uint8_t> row(static_cast<std::size_t>(std::max(r.w, 0)));
            for (std::int32_t p = 0; p < 2 && l.hasExtraPlanes() && r.w > 0; ++p) {
                const BlkImgChannel *plane = l.planeAt(p);
                for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
                    std::fill(row.begin(), row.end(), 0);
                    if (plane)
                        plane->readRow({r.x, y}, r.w, row.data(),
                                       static_cast<std::uint32_t>(row.size()));
                    for (std::uint8_t v : row)
                        add(v);
                }
            }
        }
    }
    void addMasks(const Paper &paper) {
        const MaskList &masks = paper.masks();
        add(masks.count());
        for (std::int32_t i = 0; i < masks.count(); ++i) {
            const Mask &m = *masks.at(i);
            names.push_back(m.name());
            add(m.hasImage());
            if (!m.hasImage())
                continue;
            const Box r = m.rect();
            for (std::int64_t v : {r.x, r.y, r.w, r.h})
                add(v);
            for (std::int32_t y = r.y; y < r.y + r.h; ++y)
                for (std::int32_t x = r.x; x < r.x + r.w; ++x) {
                    std::uint32_t v = 0;
                    add(m.getPixel({x, y}, v) ? std::int64_t{v} : -1);
                }
        }
    }
};

// The generator: small values around a 40 x 32 paper of two layers, indices a little past
// what exists so refusals are exercised too.
class Generator {
public:
    explicit Generator(std::uint32_t seed) : rng_(seed), more_(seed ^ 0x5EEDu) {}

    std::vector<Action> sequence(std::int32_t length) {
        std::vector<Action> all;
        for (std::int32_t i = 0; i < length; ++i)
            all.push_back(next());
        return all;
    }

    Action next() {
        switch (pick(0, 19)) {
        case 0:
        case 1:
        case 2:
            return layerCommand();
        case 3:
        case 4:
            return paperCommand();
        case 5:
        case 6:
            return selectionCommand();
        case 7:
            return fillCommand();
        case 8:
            return filterCommand();
        case 9:
        case 10:
        case 11:
            return stroke();
        case 12:
            return pen();
        case 13:
        case 14: {
            Action a;
            a.kind = pick(0, 2) ? Action::Kind::Undo : Action::Kind::Redo;
            return a;
        }
        default:
            return pick(0, 1) ? layerCommand() : stroke();
        }
    }

private:
    std::int32_t pick(std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(rng_);
    }
    // Choices added after the suite's seeds were chosen draw from a stream of their own, so
    // those seeds still make the sequences they were kept for.
    std::int32_t pickMore(std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(more_);
    }
    std::int32_t fx(std::int32_t pixels) { return pixels * 65536 + pick(0, 0xFFFF); }

    static Action command(std::uint8_t group, std::uint8_t code, std::size_t size) {
        Action a;
        a.group = group;
        a.code = code;
        a.body.assign(size, 0);
        return a;
    }
    static void u16(Action &a, std::size_t at, std::int32_t v) {
        putU16(a.body.data() + at, static_cast<std::uint16_t>(v));
    }
    static void u32(Action &a, std::size_t at, std::int64_t v) {
        putU32(a.body.data() + at, static_cast<std::uint32_t>(v));
    }
    static void points(Action &a, const std::vector<Point> &pts) {
        a.extra.resize(pts.size() * 8);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            putI32(a.extra.data() + 8 * i, pts[i].x);
            putI32(a.extra.data() + 8 * i + 4, pts[i].y);
        }
    }
    std::int32_t layer() { return pick(0, 4); }
    std::int32_t mask() { return pick(0, 2); }
    Point point() { return {fx(pick(-4, 44)), fx(pick(-4, 36))}; }

    Action shortLayer(std::uint8_t code, std::int32_t a, std::int32_t b = 0) {
        Action x = command(kGroupLayer, code, 4);
        u16(x, 0, a);
        u16(x, 2, b);
        return x;
    }
    Action longLayer(std::uint8_t code, std::int32_t a, std::int32_t b, std::int64_t c,
                     std::int64_t d, std::uint8_t e = 0, std::uint8_t f = 0, std::uint8_t g = 0) {
        Action x = command(kGroupLayer, code, 20);
        u16(x, 0, a);
        u16(x, 2, b);
        u32(x, 4, c);
        u32(x, 8, d);
        x.body[12] = e;
        x.body[13] = f;
        x.body[14] = g;
        return x;
    }
    // A transform of the source rectangle moved by (dx, dy), by corners or with a matrix.
    Action transform(std::uint8_t code, bool matrix, std::int32_t row, std::int32_t maskIndex,
                     const Box &src, std::int32_t dx, std::int32_t dy) {
        Action x = command(kGroupLayer, code, matrix ? 122 : 138);
        u16(x, 0, row);
        u16(x, 2, maskIndex);
        u32(x, 6, 2);
        u32(x, 10, src.x);
        u32(x, 14, src.y);
        u32(x, 18, src.w);
        u32(x, 22, src.h);
        const std::int32_t xs[4] = {src.x, src.x + src.w, src.x + src.w, src.x};
        const std::int32_t ys[4] = {src.y, src.y, src.y + src.h, src.y + src.h};
        for (int i = 0; i < 4; ++i) {
            u32(x, 26 + 8 * i, std::int64_t{xs[i] + dx} * 65536 + pick(-0x8000, 0x8000));
            u32(x, 30 + 8 * i, std::int64_t{ys[i] + dy} * 65536 + pick(-0x8000, 0x8000));
        }
        if (matrix) {
            const double m[6] = {1, 0, double(dx), 0, 1, double(dy)};
            for (int i = 0; i < 6; ++i) {
                const auto bits = std::bit_cast<std::uint64_t>(m[i]);
                u32(x, 58 + 8 * i, static_cast<std::uint32_t>(bits));
                u32(x, 62 + 8 * i, static_cast<std::uint32_t>(bits >> 32));
            }
        }
        return x;
    }

    Action layerCommand() {
        const std::int32_t a = layer(), b = layer(), m = mask();
        const std::int32_t depth = pick(0, 2);
        switch (pick(0, 39)) {
        case 0:
        case 1: {
            LayerDesc desc;
            desc.index = static_cast<std::uint16_t>(a);
            desc.rect = {pick(-8, 30), pick(-8, 24), pick(1, 30), pick(1, 30)};
            desc.opacity = static_cast<std::uint8_t>(pick(0, 1) ? 255 : pick(0, 255));
            desc.flags = LayerDesc::kVisible | (pick(0, 3) == 0 ? LayerDesc::kFolder : 0u);
            desc.depth = static_cast<std::uint16_t>(depth);
            Action x = command(kGroupLayer, 0, LayerDesc::kSize);
            desc.write(x.body.data());
            return x;
        }
        case 2: {
            Action x = command(kGroupLayer, 8, 42);
            u16(x, 0, a);
            LayerAttrBody attrs;
            attrs.blendMode = static_cast<std::uint8_t>(pick(0, 25));
            attrs.opacity = static_cast<std::uint8_t>(pick(0, 255));
            attrs.depth = static_cast<std::uint16_t>(depth);
            attrs.flags = (pick(0, 1) ? LayerAttrBody::kVisible : 0u) |
                          (pick(0, 1) ? LayerAttrBody::kClipping : 0u) |
                          (pick(0, 1) ? LayerAttrBody::kAlphaProtect : 0u) |
                          LayerAttrBody::kHasBorderValue;
            attrs.colorProtect = static_cast<std::uint8_t>(pick(0, 3) == 0 ? 255 : pick(0, 1));
            attrs.borderValue = static_cast<std::uint8_t>(pick(0, 255));
            attrs.write(x.body.data());
            return x;
        }
        case 3:
            return longLayer(40, a, b, depth, 0);
        case 4:
            return longLayer(41, a, b, depth | (pick(0, 2) << 16), 0);
        case 5:
            return longLayer(42, a, 0, pick(0, 2) | (pick(0, 2) << 16), 0);
        case 6: {
            // A folder's members alone (52, 53) or with the selection (54, 55).
            const bool withMask = pickMore(0, 1) == 1;
            return transform(static_cast<std::uint8_t>((pick(0, 1) ? 52 : 53) + (withMask ? 2 : 0)),
                             pick(0, 1), a, withMask ? m : -1, {pick(0, 20), pick(0, 20), 16, 16},
                             pick(-4, 4), pick(-4, 4));
        }
        case 7:
            return longLayer(13, a, 0, std::bit_cast<std::int32_t>(float(pick(-180, 180))), 0);
        case 8: {
            Action x = longLayer(12, a, 0, pick(16, 64), pick(16, 64));
            u32(x, 12, 40);
            u32(x, 16, 32);
            return x;
        }
        case 9:
            return longLayer(27, a, 0, rng_() & 0xFFFFFF, 0);
        case 10:
            return shortLayer(65, a);
        case 11:
            return longLayer(5, a, m, pick(-4, 4), pick(-4, 4), pick(0, 1), pick(0, 1));
        case 12:
            return longLayer(20, a, m, pick(-4, 4), pick(-4, 4), pick(0, 1), pick(0, 1),
                             pick(0, 1));
        case 13:
            return longLayer(47, a, m, pick(-4, 4), pick(-4, 4), pick(0, 1), pick(0, 1),
                             pick(0, 1));
        case 14:
            return longLayer(11, a, m, pick(1, 5), 0);
        case 15:
            return longLayer(28, a, 0, pick(0, 255), 0);
        case 16:
            return shortLayer(29, a);
        case 17:
            return longLayer(34, a, m, pick(0, 255) << 8, rng_() & 0xFFFFFF);
        case 18:
            return shortLayer(17, a, m);
        case 19:
            return shortLayer(static_cast<std::uint8_t>(pick(0, 1) ? 18 : 19), a, m);
        case 20:
            return longLayer(23, a, m, pick(0, 1) | (pick(0, 1) << 8), 0);
        case 21:
            return shortLayer(1, a);
        case 22:
            return shortLayer(2, a, b);
        case 23:
            return shortLayer(3, a, b);
        case 24:
            return shortLayer(6, a);
        case 25:
            return shortLayer(9, a);
        case 26:
            return shortLayer(10, 0, pick(0, 2));
        case 27:
            return longLayer(4, a, 0, pick(-10, 10), pick(-10, 10), pick(0, 1), pick(0, 1));
        case 28:
            return longLayer(26, a, 0, rng_(), 0);
        case 29:
            return longLayer(32, a, b, pick(0, 2), 0);
        case 30:
            return longLayer(33, a, 0, pick(1, 3), rng_() & 0xFFFFFF);
        case 31:
            return longLayer(35, a, 0, pick(0, 3), 0);
        case 32:
            return shortLayer(static_cast<std::uint8_t>(pick(0, 1) ? 44 : 45), a);
        case 33:
            return shortLayer(static_cast<std::uint8_t>(pick(0, 1) ? 48 : 49), a);
        case 34:
            return longLayer(46, a, 0, pick(-4, 4), pick(-4, 4));
        case 35:
            return shortLayer(7, a);
        case 36:
            return transform(static_cast<std::uint8_t>(pick(0, 1) ? 14 : 15), pick(0, 1), a,
                             pick(0, 1) ? -1 : m, {pick(0, 20), pick(0, 20), 16, 16}, pick(-4, 4),
                             pick(-4, 4));
        case 37:
            return transform(static_cast<std::uint8_t>(pick(0, 1) ? 21 : 22), pick(0, 1), a,
                             pick(0, 1) ? -1 : m, {pick(0, 20), pick(0, 20), 16, 16}, pick(-4, 4),
                             pick(-4, 4));
        case 38:
            return shortLayer(static_cast<std::uint8_t>(pick(0, 1) ? 24 : 25), a, b);
        default:
            return longLayer(static_cast<std::uint8_t>(pick(0, 1) ? 40 : 41), a, b, depth, 0);
        }
    }

    Action paperCommand() {
        switch (pick(0, 10)) {
        case 0: {
            Action x = command(kGroupPaper, 6, 14);
            u32(x, 2, pick(0, 0xFFFFFF));
            return x;
        }
        case 1: {
            Action x = command(kGroupPaper, 7, 14);
            u16(x, 0, pick(0, 3) == 0 ? pick(0, 2000) : pick(36, 600));
            return x;
        }
        case 2:
            return command(kGroupPaper, 11, 14);
        case 3:
            return command(kGroupPaper, 15, 14);
        case 4: {
            Action x = command(kGroupPaper, 16, 18);
            const std::int32_t n = pick(1, 5);
            u16(x, 6, n);
            u16(x, 8, (n + 3) & ~3);
            x.extra.resize(static_cast<std::size_t>((n + 3) & ~3));
            for (std::int32_t i = 0; i < n; ++i)
                x.extra[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(pick(0, 1));
            return x;
        }
        case 5: {
            Action x = command(kGroupPaper, 8, 26);
            u16(x, 0, pick(0, 9));
            u32(x, 10, pick(24, 56));
            u32(x, 14, pick(20, 44));
            return x;
        }
        case 6: {
            Action x = command(kGroupPaper, 10, 26);
            u32(x, 2, -pick(0, 6));
            u32(x, 6, -pick(0, 6));
            u32(x, 10, pick(20, 48));
            u32(x, 14, pick(20, 40));
            return x;
        }
        case 7: {
            Action x = command(kGroupPaper, 9, 26);
            u32(x, 10, pick(24, 56));
            u32(x, 14, pick(20, 44));
            return x;
        }
        case 8: {
            Action x = command(kGroupPaper, 22, 14);
            u16(x, 0, pick(2, 5));
            u16(x, 2, layer());
            u16(x, 4, mask());
            return x;
        }
        default: {
            Action x = command(kGroupPaper, 23, 14);
            u16(x, 2, layer());
            u16(x, 4, mask());
            x.body[7] = 255;
            u32(x, 10, 0x203040);
            return x;
        }
        }
    }

    Action selection(std::uint8_t code, std::size_t size) {
        Action x = command(kGroupSelection, code, size);
        u16(x, 0, layer());
        u16(x, 2, mask());
        x.body[4] = static_cast<std::uint8_t>(pick(1, 5));
        return x;
    }

    Action selectionCommand() {
        const std::int32_t code = pick(0, 21);
        switch (code) {
        case 4:
        case 6: {
            Action x = selection(static_cast<std::uint8_t>(code), 18);
            u16(x, 6, mask());
            u16(x, 8, mask());
            return x;
        }
        case 5: {
            Action x = selection(5, 18);
            x.body[4] = static_cast<std::uint8_t>(pick(2, 5));
            u16(x, 6, mask());
            u16(x, 8, mask());
            return x;
        }
        case 7: {
            Action x = selection(7, 18);
            u32(x, 6, pick(-5, 5));
            u32(x, 10, pick(-5, 5));
            return x;
        }
        case 11: {
            Action x = selection(11, 18);
            u16(x, 6, pick(1, 3));
            u16(x, 8, pick(0, 3));
            x.body[10] = static_cast<std::uint8_t>(pick(0, 1));
            return x;
        }
        case 16:
        case 17: {
            const Point a = point(), b = point();
            Action x = selection(static_cast<std::uint8_t>(code), 22);
            x.body[5] = static_cast<std::uint8_t>(pick(0, 1));
            u32(x, 6, a.x);
            u32(x, 10, a.y);
            u32(x, 14, b.x);
            u32(x, 18, b.y);
            return x;
        }
        case 18: {
            Action x = selection(18, 10);
            u32(x, 6, 4);
            points(x, {point(), point(), point(), point()});
            return x;
        }
        case 20:
        case 21: {
            const Point a = point();
            Action x = selection(static_cast<std::uint8_t>(code), 26);
            x.body[6] = static_cast<std::uint8_t>(pick(0, 1));
            u16(x, 8, pick(0, 80));
            u32(x, 14, a.x);
            u32(x, 18, a.y);
            // What the search looks at: the layer, the composite or a reference layer.
            x.body[10] = static_cast<std::uint8_t>(pickMore(0, 2));
            u16(x, 12, pickMore(0, 4));
            return x;
        }
        case 8:
        case 14:
        case 15:
        case 19:
            return selection(0, 6);
        default:
            return selection(static_cast<std::uint8_t>(code), 6);
        }
    }

    Action fill(std::uint8_t code, std::size_t size) {
        Action x = command(kGroupFill, code, size);
        u16(x, 0, layer());
        u16(x, 4, pick(0, 4) == 0 ? pick(0, 8) : (pick(0, 1) ? 0x20 : 0));
        u32(x, 6, 0xFF000000u | static_cast<std::uint32_t>(pick(0, 0xFFFFFF)));
        u32(x, 14, pick(100, 6000));
        return x;
    }

    Action fillCommand() {
        switch (pick(0, 4)) {
        case 0: {
            const Point a = point(), b = point();
            Action x = fill(static_cast<std::uint8_t>(pick(0, 1)), 38);
            u32(x, 22, a.x);
            u32(x, 26, a.y);
            u32(x, 30, b.x);
            u32(x, 34, b.y);
            return x;
        }
        case 1: {
            Action x = fill(2, 26);
            u32(x, 22, 3);
            points(x, {point(), point(), point()});
            return x;
        }
        case 2: {
            const Point a = point();
            Action x = fill(static_cast<std::uint8_t>(pick(0, 1) ? 4 : 8), 42);
            u16(x, 24, pick(0, 60));
            u32(x, 30, a.x);
            u32(x, 34, a.y);
            u16(x, 26, pickMore(0, 2));
            u16(x, 28, pickMore(0, 4));
            return x;
        }
        default: {
            Action x = fill(static_cast<std::uint8_t>(pick(5, 6)), 22);
            u16(x, 4, pick(0, 1) ? 8 : 0);
            return x;
        }
        }
    }

    Action filterCommand() {
        static const std::uint8_t codes[] = {4, 5, 12, 14, 16, 17};
        const std::uint8_t code = codes[pick(0, 5)];
        Action x = command(kGroupFilter, code, 46);
        u16(x, 0, layer());
        u16(x, 2, mask());
        if (code == 14) {
            x.extra.assign(4, 0);
            putI32(x.extra.data(), pick(0, 3));
            u32(x, 42, 4);
        }
        return x;
    }

    Action stroke() {
        Action x;
        x.kind = Action::Kind::Stroke;
        x.a = pick(0, 3);
        const std::int32_t n = pick(1, 8);
        Point at = point();
        for (std::int32_t i = 0; i < n; ++i) {
            std::uint8_t p[12];
            putI32(p, at.x);
            putI32(p + 4, at.y);
            putI32(p + 8, pick(0, 0x10000));
            x.extra.insert(x.extra.end(), p, p + 12);
            at.x += pick(-6, 6) * 65536 + pick(0, 0xFFFF);
            at.y += pick(-6, 6) * 65536 + pick(0, 0xFFFF);
        }
        return x;
    }

    Action pen() {
        Action x;
        x.kind = Action::Kind::Pen;
        x.a = pick(0, 7);
        x.b = pick(0, 3) == 0 ? pick(100, 70000) : pick(50, 1200);
        x.c = pick(0, 1) ? 1000 : pick(100, 1000);
        x.d = pick(0, 1000);
        return x;
    }

    std::mt19937 rng_;
    std::mt19937 more_;
};

// The width of the paper a sequence starts on, which the generator's points are made for.
inline constexpr std::int32_t kPaperWidth = 40;

// A document: a command manager with the program's engine hooks over a recorded paper.
struct Document {
    CmdMngr mgr;
    CmdContext live;

    Document() {
        mgr.setup(1, 65536, 1000, 1000);
        mgr.setEngineHooks(&StrokeEngineHooks::instance());
        test::stampLiveContext(live);
    }

    bool run(std::uint8_t group, std::uint8_t code, const std::vector<std::uint8_t> &body,
             const std::vector<std::uint8_t> &extra) {
        CmdParam c;
        c.group = group;
        c.code = code;
        c.body = body.data();
        c.bodyLength = static_cast<std::int32_t>(body.size());
        c.extra = extra.empty() ? nullptr : extra.data();
        c.extraLength = static_cast<std::int32_t>(extra.size());
        return mgr.command(c, live);
    }

    // A new paper 32 high (40 wide unless asked) and a second layer over it, both through
    // commands so a script holds them.
    bool start(std::int32_t width = kPaperWidth) {
        std::vector<std::uint8_t> fresh(44, 0);
        putI32(fresh.data(), width);
        putI32(fresh.data() + 4, 32);
        putU16(fresh.data() + 16, 72);
        // Kept in the recording, which a script starts from.
        fresh[19] = 1;
        if (!run(kGroupPaper, 0, fresh, {}))
            return false;
        mgr.undoStack().setLimit(1000);
        LayerDesc desc;
        desc.rect = {0, 0, width, 32};
        desc.flags = LayerDesc::kVisible;
        std::vector<std::uint8_t> body(LayerDesc::kSize);
        desc.write(body.data());
        if (!run(kGroupLayer, 0, body, {}))
            return false;
        // The sequence is undone back to here.
        mgr.clearUndo();
        return true;
    }

    void apply(const Action &x) {
        UndoResult result;
        switch (x.kind) {
        case Action::Kind::Command:
            run(x.group, x.code, x.body, x.extra);
            return;
        case Action::Kind::Undo:
            mgr.undo(result);
            return;
        case Action::Kind::Redo:
            mgr.redo(result);
            return;
        case Action::Kind::Pen: {
            PenRecordSource pen;
            pen.tip.valid = true;
            pen.tip.size = x.b;
            pen.tip.aspect = static_cast<std::uint16_t>(x.c);
            pen.tip.ratio = static_cast<std::uint16_t>(x.d);
            pen.brush.valid = true;
            pen.brush.kindBlock[0] = static_cast<std::uint8_t>(x.a);
            live.setPenParams(pen);
            return;
        }
        case Action::Kind::Stroke:
            break;
        }
        const std::size_t n = x.extra.size() / 12;
        for (std::size_t i = 0; i < n; ++i) {
            std::vector<std::uint8_t> body(10, 0);
            putU16(body.data(), static_cast<std::uint16_t>(x.a));
            putU16(body.data() + 6, 100);
            const std::uint8_t group = i == 0       ? kGroupStrokeBegin
                                       : i + 1 == n ? kGroupStrokeEnd
                                                    : kGroupStrokePoints;
            const std::vector<std::uint8_t> point(x.extra.begin() + 12 * i,
                                                  x.extra.begin() + 12 * i + 12);
            if (!run(group, 0, body, point) || n == 1) {
                // A stroke refused on the way, or one of a single point, is closed so the
                // next command finds no stroke open.
                if (group != kGroupStrokeEnd)
                    run(kGroupStrokeEnd, 0, body, point);
                return;
            }
        }
    }
};

struct Verdict {
    // Empty when every promise held; else the promise that failed and how.
    std::string promise;
    std::string detail;
    std::size_t commands = 0;
    explicit operator bool() const { return promise.empty(); }
};

// One undo or redo, and the current layer it leaves. A layer record and a paper record (all
// but the resolution value) choose the current layer of the state the step goes back or on
// to, clamped to the rows; a mask or pixel record and the resolution value leave it where it
// was. So undoing a stroke, which made its layer current, does not choose the former current
// layer back: only the records that keep the current layer in their states restore it.
struct HistoryStep {
    bool done = false;
    // The record chose the current layer.
    bool restored = false;
    // Empty, or how the current layer differs from the one the record gives.
    std::string fault;
};

inline HistoryStep stepHistory(Document &doc, bool redo) {
    HistoryStep step;
    const Paper &paper = doc.mgr.paper();
    const std::int32_t before = paper.currentLayer();
    UndoResult result;
    step.done = redo ? doc.mgr.redo(result) : doc.mgr.undo(result);
    if (!step.done || result.record == nullptr)
        return step;
    const UndoRecord &record = *result.record;
    step.restored =
        record.kind() == kUndoKindLayer ||
        (record.kind() == kUndoKindPaper && record.op() != PaperUndoRecord::kResolution);
    std::int32_t expected = before;
    if (step.restored) {
        const std::int32_t rows = paper.layers().count();
        const UndoState &state = redo ? record.after() : record.before();
        expected = rows <= 0 ? 0 : std::clamp(state.currentLayer, 0, rows - 1);
    }
    if (paper.currentLayer() != expected)
        step.fault = std::string(redo ? "redo" : "undo") + " of a record of kind " +
                     std::to_string(record.kind()) + " op " + std::to_string(record.op()) +
                     " left layer " + std::to_string(paper.currentLayer()) + " current, not " +
                     std::to_string(expected);
    return step;
}

// What a step's change report is held to: the document marks unsaved and redraws only what
// the report names, so what the step changed must be there.
struct Seen {
    // What a paper file keeps of the picture, and of the masks.
    Snapshot picture;
    Snapshot masks;
    Size size{};
    // The composite drawn afresh from the layers; empty without layers.
    std::vector<std::uint32_t> composite;
    // The current layer, which the layer window shows chosen and opens its folders to show.
    std::int32_t currentLayer = 0;

    static std::vector<std::uint32_t> rows(const XDib32 &image) {
        std::vector<std::uint32_t> out;
        for (std::int32_t y = 0; y < image.height; ++y)
            for (std::int32_t x = 0; x < image.width; ++x)
                out.push_back(*image.pixel32(x, y));
        return out;
    }

    static Seen of(const Paper &paper) {
        Seen s{Snapshot::pictureOf(paper),
               Snapshot::masksOf(paper),
               paper.size(),
               {},
               paper.currentLayer()};
        XDib32 image;
        Box whole = Box::fromSize(s.size);
        LayerCompositor compositor(paper.layers());
        if (image.create(s.size.w, s.size.h, true) && compositor.composeRect(image, whole))
            s.composite = rows(image);
        return s;
    }
};

// The composite as the document shows it after a step: the paper's own, composited again
// where the report says the picture changed, as the views ask for it (a paper of another size
// is bound anew, not composited).
inline std::vector<std::uint32_t> shownComposite(Paper &paper, const ChangeReport &change) {
    using R = ChangeReport;
    if (!change.has(R::kPaperSize)) {
        Box area;
        if (change.painted || change.picture == R::Picture::Area)
            area = change.rect;
        else if (change.picture == R::Picture::Whole)
            area = Box::fromSize(paper.size());
        if (!area.isEmpty())
            paper.composeRect(area, nullptr);
    }
    const XDib32 *composite = paper.composite();
    return composite != nullptr ? Seen::rows(*composite) : std::vector<std::uint32_t>{};
}

// Empty, or how a step's report falls short of what the step changed.
inline std::string reportFault(const Seen &before, const Seen &after, const ChangeReport &change,
                               const std::vector<std::uint32_t> &shown) {
    using R = ChangeReport;
    const std::uint32_t saved = R::kLayerPixels | R::kLayerList | R::kLayerAttributes |
                                R::kPaperColour | R::kPaperSize | R::kResolution;
    if (!(before.picture == after.picture) && !change.has(saved))
        return "the picture changed unreported: " +
               Snapshot::difference(before.picture, after.picture);
    // A paper of another size has its masks moved with it.
    if (!(before.masks == after.masks) &&
        !change.has(R::kMaskPixels | R::kMaskList | R::kPaperSize))
        return "the masks changed unreported: " + Snapshot::difference(before.masks, after.masks);
    if (!(before.size == after.size) && !change.has(R::kPaperSize))
        return "the paper's size changed unreported";
    if (before.currentLayer != after.currentLayer && !change.has(R::kCurrentLayer))
        return "the current layer moved from " + std::to_string(before.currentLayer) + " to " +
               std::to_string(after.currentLayer) + " unreported";
    if (shown.size() != after.composite.size())
        return "the composite shown has " + std::to_string(shown.size()) + " pixels, not " +
               std::to_string(after.composite.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != after.composite[i]) {
            const auto w = static_cast<std::size_t>(after.size.w);
            return "the composite shown at (" + std::to_string(i % w) + ", " +
                   std::to_string(i / w) + ") is " + std::to_string(shown[i]) + ", not " +
                   std::to_string(after.composite[i]) + " (reported parts " +
                   std::to_string(change.parts) + ", picture " +
                   std::to_string(int(change.picture)) + ")";
        }
    return {};
}

// Runs a sequence and checks the promises and the current layer of every undo and redo;
// files go to folder. A paper wider than 40 keeps the generator's points in its left part and
// gives the loops over its blocks enough to spread over the worker threads.
inline Verdict check(const std::vector<Action> &actions, const std::string &folder,
                     std::int32_t width = kPaperWidth) {
    Verdict v;
    auto fail = [&v](const char *promise, std::string detail) {
        if (v.promise.empty()) {
            v.promise = promise;
            v.detail = std::move(detail);
        }
    };
    Document doc;
    if (!doc.start(width)) {
        fail("start", "the first paper could not be made");
        return v;
    }
    const Snapshot first = Snapshot::of(doc.mgr.paper());
    const Snapshot firstAnyLayer = Snapshot::of(doc.mgr.paper(), false);
    // Whether every undo and redo of the sequence chose the current layer: only then do the
    // replay, undo-all and redo-all know which layer is current (the recording and the
    // records hold no choice of the others).
    bool restored = true;
    // The document starts showing the whole of its first paper.
    doc.mgr.paper().recomposeAll();
    Seen seen = Seen::of(doc.mgr.paper());
    for (const Action &x : actions) {
        ++v.commands;
        if (x.kind == Action::Kind::Pen) {
            doc.apply(x);
            continue;
        }
        if (x.kind != Action::Kind::Undo && x.kind != Action::Kind::Redo) {
            doc.apply(x);
        } else {
            const HistoryStep step = stepHistory(doc, x.kind == Action::Kind::Redo);
            if (!step.fault.empty())
                fail("current layer", "step " + std::to_string(v.commands) + ": " + step.fault);
            restored = restored && (!step.done || step.restored);
        }
        const ChangeReport &change = doc.mgr.lastChange();
        Seen now = Seen::of(doc.mgr.paper());
        if (const std::string why =
                reportFault(seen, now, change, shownComposite(doc.mgr.paper(), change));
            !why.empty())
            fail("report", "step " + std::to_string(v.commands) + ": " + why);
        seen = std::move(now);
    }
    const Snapshot last = Snapshot::of(doc.mgr.paper());
    const Snapshot lastAnyLayer = Snapshot::of(doc.mgr.paper(), false);
    const Snapshot lastAsFiled = Snapshot::of(doc.mgr.paper(), true, false);
    const Snapshot &lastReplayed = restored ? last : lastAnyLayer;

    // The recording as a script, replayed into a new document.
    const std::string script = folder + "/sequence.script";
    ScriptFileWriter scriptWriter(script);
    if (const std::int32_t code = doc.mgr.saveScript(scriptWriter, 0); code != 0) {
        fail("script", "the script save gave " + std::to_string(code));
    } else {
        Document replay;
        CmdPlayer player;
        File file;
        if (!file.open(script, File::ModeRead) || !startPlaying(replay.mgr, player, file)) {
            fail("script", "the script does not start");
        } else {
            std::uint8_t header[2] = {};
            std::int32_t result = 0;
            while ((result = player.playCmd(header)) > 0) {
            }
            if (result != CmdPlayer::kEnd)
                fail("script", "replay stopped with " + std::to_string(result) + " at " +
                                   std::to_string(header[0]) + "/" + std::to_string(header[1]));
            else if (const Snapshot s = Snapshot::of(replay.mgr.paper(), restored);
                     !(s == lastReplayed))
                fail("script",
                     "the replayed paper differs: " + Snapshot::difference(lastReplayed, s));
        }
    }

    // The paper as a paper file, opened through the open command.
    const std::string paperPath = folder + "/sequence.paper";
    PaperFileArgs args;
    args.paper = &doc.mgr.paper();
    args.flags = PaperContent::kLayers | PaperContent::kMasks;
    if (const std::int32_t code = savePaperFile(paperPath, args); code != 0) {
        fail("paper file", "the save gave " + std::to_string(code));
    } else {
        Document opened;
        File file;
        PaperFileLoader *before = paperFileLoader();
        setPaperFileLoader(&BlockPaperFileLoader::instance());
        std::int32_t openCode = -1;
        if (file.open(paperPath, File::ModeRead)) {
            const CmdMngr::LoadBody body = CmdMngr::paperFileBody(&file, nullptr);
            CmdParam c;
            c.group = kGroupPaper;
            c.code = 2;
            c.body = body.data();
            c.bodyLength = static_cast<std::int32_t>(body.size());
            openCode = opened.mgr.loadPaperFile(c);
        }
        setPaperFileLoader(before);
        if (openCode != CmdMngr::kDone)
            fail("paper file", "the open gave " + std::to_string(openCode));
        else if (const Snapshot s = Snapshot::of(opened.mgr.paper(), true, false);
                 !(s == lastAsFiled))
            fail("paper file", "the opened paper differs: " + Snapshot::difference(lastAsFiled, s));
    }

    {
        Document opened;
        if (const std::string why = psdRoundTripDifference(doc.mgr.paper(), opened.mgr, folder);
            !why.empty())
            fail("PSD", why);
    }

    // Redo-all redoes what undo-all undid, not the records a sequence ending in undo steps
    // left undone. The last step of each chooses the current layer they end with, when its
    // record keeps one.
    std::size_t undone = 0;
    bool lastRestored = false;
    for (HistoryStep step; (step = stepHistory(doc, false)).done; ++undone) {
        if (!step.fault.empty())
            fail("current layer", "undo-all: " + step.fault);
        lastRestored = step.restored;
    }
    const bool firstKnown = restored && (undone == 0 || lastRestored);
    if (const Snapshot s = Snapshot::of(doc.mgr.paper(), firstKnown);
        !(s == (firstKnown ? first : firstAnyLayer)))
        fail("undo-all", "the paper differs from the first: " +
                             Snapshot::difference(firstKnown ? first : firstAnyLayer, s));
    lastRestored = false;
    for (std::size_t i = 0; i < undone; ++i) {
        const HistoryStep step = stepHistory(doc, true);
        if (!step.done)
            break;
        if (!step.fault.empty())
            fail("current layer", "redo-all: " + step.fault);
        lastRestored = step.restored;
    }
    const bool lastKnown = restored && (undone == 0 || lastRestored);
    if (const Snapshot s = Snapshot::of(doc.mgr.paper(), lastKnown);
        !(s == (lastKnown ? last : lastAnyLayer)))
        fail("redo-all", "the paper differs from the last: " +
                             Snapshot::difference(lastKnown ? last : lastAnyLayer, s));
    return v;
}

// A shortest sequence found by dropping steps (halves, then quarters, down to single steps)
// and points of strokes while the same promise fails.
inline std::vector<Action> shrink(std::vector<Action> actions, const std::string &promise,
                                  const std::string &folder, std::int32_t width = kPaperWidth) {
    auto stillFails = [&](const std::vector<Action> &candidate) {
        const Verdict v = check(candidate, folder, width);
        return !v && v.promise == promise;
    };
    for (std::size_t chunk = std::max<std::size_t>(actions.size() / 2, 1); chunk >= 1;) {
        bool dropped = false;
        for (std::size_t at = 0; at < actions.size();) {
            std::vector<Action> candidate = actions;
            candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(at),
                            candidate.begin() +
                                static_cast<std::ptrdiff_t>(std::min(at + chunk, actions.size())));
            if (stillFails(candidate)) {
                actions = std::move(candidate);
                dropped = true;
            } else {
                at += chunk;
            }
        }
        if (!dropped) {
            if (chunk == 1)
                break;
            chunk /= 2;
        }
    }
    for (Action &x : actions) {
        if (x.kind != Action::Kind::Stroke)
            continue;
        for (std::size_t at = 0; at < x.extra.size() && x.extra.size() > 12;) {
            const std::vector<std::uint8_t> kept = x.extra;
            x.extra.erase(x.extra.begin() + static_cast<std::ptrdiff_t>(at),
                          x.extra.begin() + static_cast<std::ptrdiff_t>(at) + 12);
            if (!stillFails(actions)) {
                x.extra = kept;
                at += 12;
            }
        }
    }
    return actions;
}

} // namespace morvane::sequence
