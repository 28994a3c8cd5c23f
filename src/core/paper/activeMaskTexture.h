#pragma once

#include "core/paper/maskRowSource.h"

namespace morvane {

class ActiveTexture;

// The paper's texture as the mask row source reads it: active once a texture or tone has been
// chosen and its working image built; rows are the holder's texture rows (255 where it gives
// nothing). The command side installs it in the row source while the texture is switched on.
class ActiveMaskTexture final : public MaskTexture {
public:
    explicit ActiveMaskTexture(ActiveTexture &texture) : texture_(texture) {}

    bool isActive() const override;
    void readRowA8(std::int32_t x, std::int32_t y, std::uint8_t *row, std::int32_t n) override;

private:
    ActiveTexture &texture_;
};

} // namespace morvane
