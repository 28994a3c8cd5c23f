#pragma once

namespace morvane {

// Processor SIMD level that picks the vector forms of the blend routines and scalers:
// 5 with SSSE3, 4 with SSE3, 3 with SSE2, 2 with SSE, 1 with MMX, else 0.
int detectCpuLevel();

// True when the processor can run the AVX2 forms of the hot loops.
bool cpuHasAvx2();

} // namespace morvane
