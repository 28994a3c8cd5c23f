/*
 * Issues vzeroupper when the processor has AVX2, and does nothing on other architectures.
 */
#include "gui/uiframe/vectorState.h"

#include "platform/cpuLevel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

MORVANE_TARGET_AVX2_BEGIN

namespace morvane {
namespace {

void zeroUpper() {
    _mm256_zeroupper();
}

} // namespace
} // namespace morvane

MORVANE_TARGET_AVX2_END
#endif

namespace morvane {

void clearUpperVectorState() {
#if defined(__x86_64__) || defined(__i386__)
    // Determined once, at the first call; later calls only test the flag.
    static const bool wide = cpuHasAvx2();
    if (wide)
        zeroUpper();
#endif
}

} // namespace morvane
