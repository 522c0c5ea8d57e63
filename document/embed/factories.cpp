/*
 * Finds the function that builds an object from its type letter, in a table that starts with
 * kept-record makers and can be changed entry by entry. The three program hooks are separate
 * shared pointers, returned as set, so callers must test for null.
 */
#include "document/embed/factories.h"

#include "document/embed/keptobject.h"

namespace {

template <char Letter>
qObject* makeKept(qDocInfo* owner) {
    // The letter is a template argument because a plain function pointer cannot carry it.
    return new qKeptObject(Letter, owner);
}

constexpr qObjectFactory kKept[6] = {{'X', makeKept<'X'>}, {'T', makeKept<'T'>}, {'G', makeKept<'G'>},
                                     {'I', makeKept<'I'>}, {'P', makeKept<'P'>}, {'E', makeKept<'E'>}};

qObjectFactory table[6] = {kKept[0], kKept[1], kKept[2], kKept[3], kKept[4], kKept[5]};

qProgramObjectHook graphHook = nullptr;
qProgramImageHook imageHook = nullptr;
qProgramObjectHook tableHook = nullptr;

}  // namespace

qObjectMaker objectMaker(char letter) {
    for (const qObjectFactory& f : table)
        if (f.letter == letter) return f.make;
    return nullptr;
}

bool setObjectMaker(char letter, qObjectMaker make) {
    for (int i = 0; i < 6; ++i) {
        if (table[i].letter != letter) continue;
        // Restoring by index works only while table and kKept share one order, as with 'G' at 2 in
        // both.
        table[i].make = make ? make : kKept[i].make;
        return true;
    }
    return false;
}

void setProgramGraphHook(qProgramObjectHook hook) { graphHook = hook; }
qProgramObjectHook programGraphHook() { return graphHook; }

void setProgramImageHook(qProgramImageHook hook) { imageHook = hook; }
qProgramImageHook programImageHook() { return imageHook; }
void setProgramTableHook(qProgramObjectHook hook) { tableHook = hook; }
qProgramObjectHook programTableHook() { return tableHook; }
