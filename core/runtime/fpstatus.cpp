#include "fpstatus.h"

#include <cfenv>

namespace fpu {

// On x86-64 fetestexcept and feclearexcept cover both the SSE status (double
// arithmetic) and the x87 status (long double arithmetic). The x87 denormal
// flag lies outside FE_ALL_EXCEPT; it gives no code, so leaving it set is
// harmless.
int takeStatusCode() {
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    if (raised & FE_OVERFLOW) return 1;
    if (raised & FE_DIVBYZERO) return 2;
    if (raised & FE_INVALID) return 4;
    return 0;
}

void clearStatus() { std::feclearexcept(FE_ALL_EXCEPT); }

int checkFpuStatus(int* errorWord) {
    const int code = takeStatusCode();
    if (code != 0 && errorWord && *errorWord == 0) *errorWord = code;
    return code;
}

}  // namespace fpu
