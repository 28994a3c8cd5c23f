#include "platform/cpuLevel.h"

namespace morvane {

int detectCpuLevel() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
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

} // namespace morvane
