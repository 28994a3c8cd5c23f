#include "gui/app/commandRouter_p.h"

#include <optional>

namespace morvane {

namespace {

// Tool-window indexes that own commands.
enum ToolWindowIndex : int {
    kBrushSetWindow = 6,
    kPenWindow = 7,
    kPenTipSetWindow = 8,
    kPaletteWindow = 12,
    kPaperToneSetWindow = 13,
    kRadiusListWindow = 16,
    kMatiereToneSetWindow = 18,
    kGradientListWindow = 20,
    kPatternListWindow = 21,
};

struct Range {
    int first, last;
};

struct Forward {
    int window;
    bool mustBeVisible;
    // Tone-set commands go to the matiere tone set when it has the focus.
    bool matiereWhenFocused;
};

struct ForwardRow {
    std::vector<Range> ids;
    Forward forward;
};

const std::vector<ForwardRow> &forwardTable() {
    static const std::vector<ForwardRow> rows = {
        {{{32793, 32797}, {32930, 32930}, {33084, 33084}, {33088, 33089}, {33218, 33218}},
         {kPaletteWindow, true, false}},
        {{{32801, 32813}, {32962, 32962}, {33219, 33219}}, {kPenTipSetWindow, true, false}},
        {{{32814, 32815},
          {32817, 32825},
          {32860, 32860},
          {32960, 32960},
          {33111, 33111},
          {33170, 33170},
          {33214, 33214}},
         {kBrushSetWindow, true, false}},
        {{{32946, 32948}, {32950, 32957}, {32959, 32959}, {32971, 32971}, {33221, 33221}},
         {kPaperToneSetWindow, true, true}},
        {{{33039, 33040}, {33043, 33043}}, {kPenWindow, false, false}},
        {{{33139, 33146}, {33153, 33154}, {33156, 33156}}, {kRadiusListWindow, true, false}},
        {{{33182, 33184}, {33186, 33193}, {33195, 33196}, {33222, 33222}},
         {kMatiereToneSetWindow, true, false}},
        {{{33390, 33397}, {33410, 33413}}, {kGradientListWindow, true, false}},
        {{{33450, 33457}, {33460, 33463}}, {kPatternListWindow, true, false}},
    };
    return rows;
}

std::optional<Forward> forwardOf(int id) {
    for (const ForwardRow &row : forwardTable())
        for (const Range &r : row.ids)
            if (id >= r.first && id <= r.last)
                return row.forward;
    return std::nullopt;
}

// The system's own commands (close, move, restore...) have no update rules of ours.
constexpr int kSystemCommands = 0xF000;

} // namespace

bool CommandRouter::route(int id) {
    if (busy_ || !open(id))
        return false;
    busy_ = true;
    struct Clear {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{busy_};

    if (const auto forward = forwardOf(id)) {
        int window = forward->window;
        if (forward->matiereWhenFocused && toolWindows_.toolWindowHasFocus(kMatiereToneSetWindow))
            window = kMatiereToneSetWindow;
        if (CommandTarget *target = toolWindows_.toolWindowTarget(window, forward->mustBeVisible)) {
            target->runCommand(id);
            return true;
        }
    }
    for (CommandTarget *target : chain_())
        if (target && target->runCommand(id))
            return true;
    return false;
}

CommandState CommandRouter::state(int id) {
    CommandState state;
    for (CommandTarget *target : chain_())
        if (target && target->commandState(id, state)) {
            state.enabled = state.enabled && open(id);
            return state;
        }
    state.enabled = id >= kSystemCommands;
    return state;
}

} // namespace morvane
