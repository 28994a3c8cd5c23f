#pragma once

// The PSD promise of the random command sequences: the paper saved as a PSD file and opened
// through the PSD open command keeps what PSD holds. The layers and folders come back in their
// order, with their depth, name, visibility, opacity and clipping, a layer's alpha protection,
// a folder's collapsed state, and the blend mode: its own where PSD has a key for it, else the
// mode of the key it is written with. The selection and every mask (one without an image as an
// empty one) come back in their order with their names and their values on the paper: the
// selection stays the selection (named as a new paper's, whatever name it had), an unnamed
// mask takes the name an open gives it. Pixels are not compared: layer tones and borders are
// merged into them, and a single-colour layer comes back as a layer of its colours.

#include "core/cmd/cmdMngr.h"
#include "core/cmd/psdFileLoader.h"
#include "core/fileio/psdExport.h"
#include "core/fileio/psdFile.h"
#include "core/fileio/psdPaperFileLoader.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/masks/mask.h"
#include "core/paper/masks/maskList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::sequence {

// What a PSD file keeps of a paper, one line per layer or mask.
inline std::vector<std::string> psdKept(const Paper &paper, bool asWritten) {
    std::vector<std::string> lines;
    const LayerList &layers = paper.layers();
    for (std::int32_t i = 0; i < layers.count(); ++i) {
        const LayerBase &l = *layers.at(i);
        const LayerAttrs &a = l.attrs();
        std::int32_t mode = a.blendMode;
        if (asWritten) {
            const char *key = psdKeyOfBlendMode(mode);
            mode = psdBlendModeOfKey(reinterpret_cast<const std::uint8_t *>(key));
        }
        lines.push_back("layer " + std::to_string(i) + " \"" + l.name() + "\"" +
                        (l.isFolder() ? " folder" : "") + (l.isCollapsed() ? " collapsed" : "") +
                        " depth " + std::to_string(a.depth) + " visible " +
                        std::to_string(a.visible) + " opacity " + std::to_string(a.opacity) +
                        " clipping " + std::to_string(a.clipping) + " alpha protect " +
                        std::to_string(l.isFolder() ? 0 : a.alphaProtect) + " blend " +
                        std::to_string(mode));
    }
    const Size size = paper.size();
    const MaskList &masks = paper.masks();
    // The extra channels are numbered from 1, the selection's too: an unnamed mask opens
    // named by its number.
    std::int32_t channel = 0;
    for (std::int32_t i = 0; i < masks.count(); ++i) {
        const Mask &m = *masks.at(i);
        // The selection is a channel only when it holds an image.
        channel += i != 0 || m.hasImage() ? 1 : 0;
        std::string name = m.name();
        if (asWritten && i == 0)
            name = MaskList::kSelectionName;
        else if (asWritten && name.empty())
            name = "(マスク " + std::to_string(channel) + ")";
        std::string line = "mask \"" + name + "\"";
        for (std::int32_t y = 0; y < size.h; ++y)
            for (std::int32_t x = 0; x < size.w; ++x) {
                std::uint32_t v = 0;
                if (!m.hasImage() || !m.getPixel({x, y}, v))
                    v = 0;
                line += " " + std::to_string(v);
            }
        lines.push_back(line);
    }
    return lines;
}

// Empty when the PSD file of the paper (written into folder) opens into opened as a paper that
// keeps what PSD holds; else what differs.
inline std::string psdRoundTripDifference(Paper &paper, CmdMngr &opened,
                                          const std::string &folder) {
    const std::string path = folder + "/sequence.psd";
    PaperFileArgs args;
    args.paper = &paper;
    args.flags = PaperContent::kLayers | PaperContent::kMasks;
    std::int32_t code = -1;
    if (!savePSDSafe(path, args, 7, 0, code))
        return "the save gave " + std::to_string(code);
    PsdFileLoader *before = psdFileLoader();
    setPsdFileLoader(&PsdPaperFileLoader::instance());
    const CmdMngr::LoadBody body = CmdMngr::psdFileBody(path.c_str(), nullptr);
    CmdParam c;
    c.group = kGroupPaper;
    c.code = 4;
    c.body = body.data();
    c.bodyLength = static_cast<std::int32_t>(body.size());
    const std::int32_t openCode = opened.loadPsdFile(c);
    setPsdFileLoader(before);
    if (openCode != CmdMngr::kDone)
        return "the open gave " + std::to_string(openCode);
    const std::vector<std::string> kept = psdKept(paper, true);
    const std::vector<std::string> back = psdKept(opened.paper(), false);
    for (std::size_t i = 0; i < kept.size() && i < back.size(); ++i) {
        if (kept[i] == back[i])
            continue;
        // The line up to where the two part, and a little of each after it.
        std::size_t at = 0;
        while (at < kept[i].size() && at < back[i].size() && kept[i][at] == back[i][at])
            ++at;
        const std::size_t from = at > 120 ? at - 120 : 0;
        return kept[i].substr(from, at - from + 40) + " came back as ..." + back[i].substr(at, 40);
    }
    if (kept.size() != back.size())
        return std::to_string(kept.size()) + " layers and masks came back as " +
               std::to_string(back.size());
    return {};
}

} // namespace morvane::sequence
