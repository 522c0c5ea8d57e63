// The C forms of the program's values, shared by the library call and its
// structure arguments: the truncation rule, in-place conversion of a
// variable's storage and back, texts handed to a library, and the work
// record of one call in progress.
//
// In place: the doubles of a real variable are overwritten from the front by
// the narrower C values (each value is read before its bytes are written),
// and widened again from the back; the variable's conversionMark holds the C
// type meanwhile. A matrix is converted row by row through its table of row
// pointers, which is what a library receives for it.
//
// Texts: a text passed as characters is a buffer of its length plus one
// byte, which holds a NUL. A library may write at most that many characters
// before the NUL; afterwards the NUL is put back at the old length and the
// text ends at its first NUL.
#pragma once

#include <cstdint>

class qData;
class qExecutor;
class qExFunction;
class qVar;
struct qDllFunc;
struct qDllParamDesc;

namespace dllargs {

// A real truncated toward zero to 64 bits; NaN and values beyond 64 bits
// give the integer indefinite (only the top bit set), as the processor does,
// whose low bytes are 0.
std::int64_t truncated(double x);

// The value x stored at p as C type t (1 to 8): the low 1, 2 or 4 bytes of
// the truncated value, the nearest float, or the double.
void putC(void* p, int t, double x);
// The C value of type t (1 to 8) at p as a double (signed types sign-
// extended, 2, 4 and 6 zero-extended, floats widened).
double getC(const void* p, int t);
// Bytes of one value of type t (1 to 8), 0 for others.
int cWidth(int t);

// Same width and kind: 1 and 2, 3 and 4, 5 and 6, 7 alone.
bool sameFamily(int a, int b);

// The value of a real or boolean scalar as a double, read through its
// conversion mark when a library call holds it converted.
double realValue(const qVar* v);

// The table of row pointers of a two-or-more-dimensional real or boolean
// variable (each row the last dimension long) and the number of rows, or
// null. The table is brought up to date first.
void** rowTable(qVar* v, std::uint32_t* rows);
// The table of character pointers of a text array (one per text), or null
// when one cannot be had (36 in err).
char** textTable(qVar* v, int* err);

// Converts a real variable's storage in place to C type t (1 to 7) and
// marks it. A variable marked with the same family stays as it is. Answers
// 0, or 25 when it is marked with another family.
int convertInPlace(qVar* v, int t);
// Back from the mark: the storage holds doubles again and the mark is 0.
// Texts (a text, a text array) get their NULs put back and their lengths
// recomputed.
void restoreDllArgument(qVar* v);
// A marked variable after a failed call: all zeros, unmarked (and its
// change marks set).
void zeroConverted(qVar* v);

// The address that a function reference passes: the entry of its
// call-back (a program function), or of the library function it names;
// null when it has neither.
void* functionAddress(qExecutor& ex, const qVar* ref);

}  // namespace dllargs

// One library call in progress: where its arguments go.
struct qDllCallWork {
    qExecutor& ex;
    qExFunction& proc;
    qDllFunc& func;
    qDllParamDesc* descs;
    // The calling procedure's name, which a missing operand names.
    const char* callerName;
    // The foreign call's argument list, in scratch, filled from the last
    // argument to the first.
    void** args;
    int nextArg;
    // Operand-stack entries consumed so far; the argument for the next
    // descriptor is the entry this deep below the top.
    int consumed = 0;

    // Puts `place` as the next argument (from the last towards the first)
    // when descriptor i passes one.
    void pass(int i, void* place);
    // Passes an address: an 8-byte slot of scratch holding it. False when
    // the scratch area is used up.
    bool passAddress(int i, void* address);
};
