/*
 * Passes the mask row source's questions, whether the texture is ready and what a row holds, to
 * texture_.
 */
#include "core/paper/activeMaskTexture.h"

#include "core/materials/textureMaterial.h"

namespace morvane {

bool ActiveMaskTexture::isActive() const {
    return texture_.isReady();
}

void ActiveMaskTexture::readRowA8(std::int32_t x, std::int32_t y, std::uint8_t *row,
                                  std::int32_t n) {
    texture_.readRowA8(x, y, row, n);
}

} // namespace morvane
