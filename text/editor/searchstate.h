// What Find and Replace remember, once for the whole application, across
// their dialogs, commands and windows: the find text (shared with the
// documents' Find), the replace texts and the options of both dialogs.
// Directions hold the id of the chosen radio button.
#pragma once

#include "core/text/qstring.h"

namespace searchdir {
constexpr int up = 104;
constexpr int down = 105;
}  // namespace searchdir

struct qSearchState {
    qString findText;
    int findWholeWord = 0;
    int findMatchCase = 0;
    int findDirection = searchdir::down;

    qString replaceWhat;
    qString replaceWith;
    int replaceWholeWord = 0;
    int replaceMatchCase = 1;
    int verifyBeforeReplace = 1;
    int replaceDirection = searchdir::down;
    // 1 when the Replace dialog was closed by Replace All.
    int replaceAll = 0;
};

// The application's one search state, empty at start-up.
qSearchState& searchState();
