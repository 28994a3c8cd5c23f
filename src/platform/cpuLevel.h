#pragma once

// Compiles the functions between the two marks for AVX2, whatever the rest of the build targets;
// the code must run only where cpuHasAvx2() holds. Headers that the baseline needs (the
// standard library) are included before the first mark.
#if defined(__clang__)
#define MORVANE_TARGET_AVX2_BEGIN                                                                  \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define MORVANE_TARGET_AVX2_END _Pragma("clang attribute pop")
#else
#define MORVANE_TARGET_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define MORVANE_TARGET_AVX2_END _Pragma("GCC pop_options")
#endif

namespace morvane {

// Processor SIMD level that picks the vector forms of the blend routines and scalers:
// 5 with SSSE3, 4 with SSE3, 3 with SSE2, 2 with SSE, 1 with MMX, else 0.
int detectCpuLevel();

// True when the processor can run the AVX2 forms of the hot loops.
bool cpuHasAvx2();

// The feature words ECX and EDX of CPUID leaf 1 (both 0 where there is no CPUID).
struct CpuidFlags {
    unsigned ecx = 0;
    unsigned edx = 0;
};
CpuidFlags cpuidFlags();

// The class of optimised image code the processor gets: 3 with SSE4.1, 2 with SSSE3, 1 with
// SSE3, and 0 without SSE3, whoever made the processor.
int cpuClassOf(CpuidFlags flags);

// The x87 control word, for the start-up log.
unsigned fpuControlWord();

} // namespace morvane
