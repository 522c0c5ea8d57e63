/*
 * Classifies bytes by fixed ASCII comparisons without asking the locale. The virtual slots of
 * qCharClasses forward to the two free functions, so a derived class replaces one class without
 * touching the other.
 */
#include "charclass.h"

bool isStandardWordChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == '_' ||
           c == '%';
}

bool isStandardOperatorChar(unsigned char c) {
    switch (c) {
        case '&': case '|': case '!': case '+': case '-': case '*':
        case '/': case '=': case '>': case '<': case '\'':
            return true;
        default: return false;
    }
}

int qCharClasses::isWordChar(unsigned char c) const { return isStandardWordChar(c) ? 1 : 0; }

int qCharClasses::isOperatorChar(unsigned char c) const { return isStandardOperatorChar(c) ? 1 : 0; }

const qCharClasses& qCharClasses::standard() {
    // Built on the first call; later calls answer the same object.
    static const qCharClasses classes;
    return classes;
}
