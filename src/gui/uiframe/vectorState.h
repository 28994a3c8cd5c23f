#pragma once

namespace morvane {

// Marks the upper halves of the 256-bit vector registers unused (vzeroupper) on processors
// with AVX2; nothing elsewhere. Qt's raster painting (fills, lines, text) can return with them
// in use, and until something clears them every SSE instruction of our own loops, built for
// the baseline without the VEX forms, waits on the old register contents: the pen-tip engine
// ran three to five times slower after a paint through Qt. Call it between painting through
// Qt and running such loops.
void clearUpperVectorState();

} // namespace morvane
