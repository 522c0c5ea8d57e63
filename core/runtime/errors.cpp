#include "errors.h"

namespace {

constexpr const char* texts[] = {
    "",
#define PELMOR_RUN_ERROR_TEXT(code, name, text) text,
    PELMOR_RUN_ERRORS(PELMOR_RUN_ERROR_TEXT)
#undef PELMOR_RUN_ERROR_TEXT
};

// The table must list the codes in order and without gaps, because a code
// is its own index.
constexpr bool inOrder() {
    int expected = 1;
#define PELMOR_RUN_ERROR_ORDER(code, name, text) if (code != expected++) return false;
    PELMOR_RUN_ERRORS(PELMOR_RUN_ERROR_ORDER)
#undef PELMOR_RUN_ERROR_ORDER
    return expected == lastRunError + 1;
}
static_assert(inOrder(), "run-time error table out of order");
static_assert(sizeof(texts) / sizeof(texts[0]) == lastRunError + 1);

}  // namespace

const char* errorText(int code) {
    if (code < 0 || code > lastRunError) return "Unknown error";
    return texts[code];
}
