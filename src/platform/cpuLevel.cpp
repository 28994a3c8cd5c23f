/*
 * Probes the processor for the SIMD features that choose between code paths, and reads the x87
 * control word. On other architectures each probe gives its lowest answer, so callers need no
 * conditionals.
 */
#include "platform/cpuLevel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace morvane {

int detectCpuLevel() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // Tested from the highest level down, so the first hit is the result.
    if (__builtin_cpu_supports("ssse3"))
        return 5;
    if (__builtin_cpu_supports("sse3"))
        return 4;
    if (__builtin_cpu_supports("sse2"))
        return 3;
    if (__builtin_cpu_supports("sse"))
        return 2;
    if (__builtin_cpu_supports("mmx"))
        return 1;
#endif
    return 0;
}

bool cpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

CpuidFlags cpuidFlags() {
    CpuidFlags f;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid returns 0 when the leaf is unsupported, and both words then stay 0.
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        f.ecx = c;
        f.edx = d;
    }
#endif
    return f;
}

int cpuClassOf(CpuidFlags flags) {
    constexpr unsigned kSse3 = 1u << 0, kSsse3 = 1u << 9, kSse41 = 1u << 19;
    // SSE3 is required first; ecx 0x201 (SSE3 and SSSE3) gives 2.
    if (!(flags.ecx & kSse3))
        return 0;
    if (flags.ecx & kSse41)
        return 3;
    return flags.ecx & kSsse3 ? 2 : 1;
}

unsigned fpuControlWord() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned short cw = 0;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
#else
    return 0;
#endif
}

} // namespace morvane
