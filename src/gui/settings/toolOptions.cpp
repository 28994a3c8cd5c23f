/*
 * Passes the drawing tools' options and the numbered stroke presets through a ProfileIO, and keeps
 * the options in range. One key table in ToolOptions::exchange() serves loading, saving and
 * listing, and validate() follows only a load, so a save writes the members as they are. The
 * presets stay out of that table because their key names are put together at run time.
 */
#include "gui/settings/toolOptions.h"

#include "core/brush/penMethodObj.h"
#include "gui/settings/profileIO_p.h"

#include <algorithm>
#include <cstdio>

namespace morvane {

void ToolOptions::init() {
    *this = ToolOptions{};
    // The type 254 does not outlast this function: validate() gives entry k the type k before
    // clamping it.
    for (StrokeFilterParams &f : filters)
        f = {254, 0, 0, 0, 0};
    validate();
}

void ToolOptions::validate() {
    strokeType = std::clamp(strokeType, 0, 5);
    for (int k = 0; k < 6; ++k) {
        // The type has no key in exchange(), so it is set again from the index here.
        filters[k].type = k;
        filters[k].clampFor(k);
    }
    // These five stop at 1, while the two gradient colour opacities below may be 0.
    for (std::int32_t *v : {&gradOpaque, &fillOpaque, &eraseOpaque, &seedfillOpaque, &textOpaque})
        *v = std::clamp(*v, 1, 100);
    gradColOpaque0 = std::clamp(gradColOpaque0, 0, 100);
    gradColOpaque1 = std::clamp(gradColOpaque1, 0, 100);
    seedfillLimit = std::clamp(seedfillLimit, 0, 300);
    wandLimit = std::clamp(wandLimit, 0, 300);
    // Target 2 (a referenced layer) does not survive a restart: the reference is gone.
    const auto target = [](std::int32_t &t, std::int32_t &ref) {
        // The clamp comes first, so a stored 7 becomes 2 and then ends as 0 as well. For 0 and 1
        // the reference is left alone.
        t = std::clamp(t, 0, 2);
        if (t == 2) {
            t = 0;
            ref = -1;
        }
    };
    target(seedfillTarget, seedfillTargetRef);
    target(wandTarget, wandTargetRef);
}

void ToolOptions::exchange(ProfileIO &io) {
    io.num("strokeType", strokeType, 2);
    // Entry 0 has no key. Entries 1 to 5 store their sub value, and only 3 and 5 store the two
    // options too.
    io.num("strokeParam1", filters[1].sub, 0);
    io.num("strokeParam2", filters[2].sub, 5);
    io.num("strokeParam3", filters[3].sub, 4);
    io.num("strokeParam3_0", filters[3].opt0, 5);
    io.num("strokeParam3_1", filters[3].opt1, 7);
    io.num("strokeParam4", filters[4].sub, 7);
    io.num("strokeParam5", filters[5].sub, 10);
    io.num("strokeParam5_0", filters[5].opt0, 6);
    io.num("strokeParam5_1", filters[5].opt1, 8);
    io.flag("boxFromCenter", boxFromCenter, false);
    io.flag("circleFromCenter", circleFromCenter, false);
    io.flag("selBoxAntialias", selBoxAntialias, false);
    io.flag("selPolygonAntialias", selPolygonAntialias, true);
    io.flag("fillBoxAntialias", fillBoxAntialias, false);
    io.flag("fillPolygonAntialias", fillPolygonAntialias, true);
    io.flag("eraseBoxAntialias", eraseBoxAntialias, false);
    io.flag("erasePolygonAntialias", erasePolygonAntialias, true);
    io.flag("tformAntialias", tformAntialias, true);
    io.num("gradOpaque", gradOpaque, 100);
    io.num("gradColOpaque0", gradColOpaque0, 100);
    io.num("gradColOpaque1", gradColOpaque1, 100);
    io.flag("gradEnbOpaque", gradEnbOpaque, true);
    io.flag("gradColSingle", gradColSingle, false);
    io.num("fillOpaque", fillOpaque, 100);
    io.num("eraseOpaque", eraseOpaque, 100);
    io.num("textOpaque", textOpaque, 100);
    io.num("seedfillOpaque", seedfillOpaque, 100);
    io.num("seedfillLimit", seedfillLimit, 10);
    io.num("seedfillTarget", seedfillTarget, 0);
    io.flag("seedfillAntialias", seedfillAntialias, true);
    io.flag("seedfillConnect", seedfillConnect, true);
    io.num("wandLimit", wandLimit, 10);
    io.num("wandTarget", wandTarget, 0);
    io.flag("wandAntialias", wandAntialias, true);
    io.flag("wandConnect", wandConnect, true);
    io.flag("moveAutoSel", moveAutoSel, true);
    io.flag("tformAutoSel", tformAutoSel, false);
    if (io.loading())
        validate();
}

std::int32_t ToolOptions::getToolOpacity(std::int32_t mode, const PenMethodObj *brush) const {
    switch (mode) {
    case 2:
        return gradOpaque;
    case 4:
        return fillOpaque;
    case 5:
        return eraseOpaque;
    case 6:
        return textOpaque;
    case 8:
        return 100;
    case 9:
        return seedfillOpaque;
    // The division drops the last digit: a density of 755 gives 75 percent.
    default:
        // The brush keeps its density in thousandths.
        return brush != nullptr ? brush->params.density / 10 : 0;
    }
}

bool StrokePreset::exchange(ProfileIO &io, int n) {
    // The check comes before the first use of io, so a number outside 0 to 4 changes nothing.
    if (n < 0 || n > 4)
        return false;
    const auto name = [n](const char *suffix) {
        // The longest name made here, such as "strokeParamSave4Enable", has 22 characters and fits
        // with room to spare.
        char buf[48];
        std::snprintf(buf, sizeof buf, "strokeParamSave%d%s", n, suffix);
        return std::string(buf);
    };
    // This must be paired with listed() before returning, or the keys exchanged afterwards through
    // the same io would be absent from the name list.
    io.unlisted();
    std::int32_t on = enabled ? 1 : 0;
    io.num(name("Enable"), on, 0);
    bool result = false;
    // The new state must be in place before the test below, which decides whether the other four
    // keys are read.
    if (io.loading())
        enabled = on != 0;
    // A disabled preset keeps its values, in memory and in the store.
    if (enabled) {
        io.num(name("Type"), params.type, 0);
        io.num(name("Sub"), params.sub, 0);
        io.num(name("Opt0"), params.opt0, 0);
        // Saving an enabled preset gives true; listing names gives false.
        io.num(name("Opt1"), params.opt1, 0);
        // validate() judges type and sub before clamping them, which is the answer here.
        result = io.loading() ? params.validate() : io.saving();
    }
    io.listed();
    return result;
}

} // namespace morvane
