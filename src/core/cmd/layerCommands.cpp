#include "core/cmd/layerCommands.h"

#include "core/cmd/cmdMngr.h"
#include "core/cmd/layerCommandRun.h"

#include <array>

namespace morvane {

namespace {

enum class Family : std::uint8_t {
    None,
    New,
    Attributes,
    Short,
    Long,
    Masked,
    Transform,
    Texture,
    Image
};

// The handler family of every code of the group; codes without one are refused.
constexpr std::array<Family, 67> familyTable() {
    std::array<Family, 67> t{};
    t[0] = Family::New;
    t[8] = Family::Attributes;
    t[16] = Family::Image;
    t[64] = Family::Texture;
    for (int c : {1, 2, 3, 6, 7, 9, 10, 17, 18, 19, 24, 25, 44, 45, 48, 49, 65, 66})
        t[static_cast<std::size_t>(c)] = Family::Short;
    for (int c : {4, 12, 13, 23, 26, 27, 32, 33, 35, 40, 41, 42, 46})
        t[static_cast<std::size_t>(c)] = Family::Long;
    for (int c : {5, 11, 20, 28, 29, 34, 47})
        t[static_cast<std::size_t>(c)] = Family::Masked;
    for (int c : {14, 15, 21, 22, 52, 53, 54, 55})
        t[static_cast<std::size_t>(c)] = Family::Transform;
    return t;
}

constexpr std::array<Family, 67> kFamilies = familyTable();

} // namespace

void installLayerCommands(CmdMngr &manager) {
    manager.setGroupHandler(kGroupLayer, &layerCommand);
}

std::int32_t layerCommand(CmdMngr &manager, CmdParam &command, const CmdContext &) {
    if (command.code >= kFamilies.size())
        return CmdMngr::kBadCode;
    // Code 39 has the long body but no command behind it.
    if (command.code == 39)
        return command.bodyLength == LongBody::kSize ? CmdMngr::kBadCode : CmdMngr::kBadParameter;
    switch (kFamilies[command.code]) {
    case Family::New:
        return newLayerCommand(manager, command);
    case Family::Attributes:
        return layerAttributesCommand(manager, command);
    case Family::Short:
        return shortLayerCommand(manager, command);
    case Family::Long:
        return longLayerCommand(manager, command);
    case Family::Masked:
        return maskedLayerCommand(manager, command);
    case Family::Transform:
        return layerTransformCommand(manager, command);
    case Family::Texture:
        return layerTextureCommand(manager, command);
    case Family::Image:
        return layerFromImageCommand(manager, command);
    case Family::None:
        break;
    }
    return CmdMngr::kBadCode;
}

} // namespace morvane
