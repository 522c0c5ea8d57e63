// qVar: the record through which the system handles a value of the
// language. Program variables, constants, operand-stack temporaries,
// subscripts and the variables that report objects are bound to are all
// qVar records. A record pairs a qData value with what the value does not
// keep: the name, the type code, the kind, the dimension list and the change
// marks that the report objects watch.
//
// Ownership: the record owns `name`, `dims` (or, for type 16, the
// function-reference words) and `value`; `displayName` is borrowed.
// Records come from the system heap (core/runtime/heap.h) through the class
// allocation operators, so a failed allocation gives a null record.
//
// Two groups of operations:
// - the record's own life: making its value by type and dimension count,
//   copying, moving, real/complex conversion, the stream form;
// - the op-code routines (static members, the result or target record
//   first): subscripts, ranges, constants, assignments, sub-array
//   assignments, the dimension statement and array building. They take the
//   executor's error word and offending-name slot; a routine that stores a
//   code above 4 because of a record names it by its display name, else its
//   name, or null when the offending stack entry is missing.
//
// Stream form (files and tapes, little-endian, byte-exact):
//   i16  L, the name length counting its terminating 0; 0 = no name
//   L    the name and its 0
//   u8   flags, u8 kind, u8 type, i8 dimCount
//   with VAR_WITH_DATA: dimCount x u32 extents (type 16: the reference
//   words, the entry word stored as 0), then unless type 16 the value's raw
//   storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "core/text/qstring.h"
#include "values/var/exstack.h"

class qData;
class qFileStream;
class qTape;

class qVar {
public:
    // --- flag bits, kinds, limits -------------------------------------------------
    // Both table bits are set together by the interpreter when a record
    // enters a variable table; a record with neither is a temporary.
    static constexpr std::uint8_t VAR_IN_TABLE = 0x03;
    static constexpr std::uint8_t VAR_CHANGED = 0x04;  // cleared by report objects after redrawing
    static constexpr std::uint8_t VAR_STORED = 0x08;   // never cleared
    static constexpr std::uint8_t VAR_WITH_DATA = 0x10;  // the stream form carries extents and storage
    static constexpr std::uint8_t VAR_CHANGE_MARKS = VAR_CHANGED | VAR_STORED;
    // (0x20 is the interpreter's: a main-body variable that a module's
    // shared-global list owns.)
    // The count of a text vector's texts that heldBytes() keeps with the
    // array is not known to be right: every change sets it with the change
    // marks, in the same instruction, so that a store costs no more than
    // the marks; heldBytes() clears it where it keeps the count. It lives
    // only in memory: the stream form writes it as 0.
    static constexpr std::uint8_t VAR_TEXTS_UNCOUNTED = 0x40;

    static constexpr std::uint8_t KIND_UNSET = 0;
    static constexpr std::uint8_t KIND_CONSTANT = 1;
    static constexpr std::uint8_t KIND_PLAIN = 2;
    static constexpr std::uint8_t KIND_MATRIX = 3;

    static constexpr int kMaxDimensions = 8;
    // The largest element count or position that the routines accept;
    // beyond it they store 28 "Variable capacity exceeded".
    static constexpr std::uint32_t kMaxElements = 536870880u;

    // Function-reference words (type 16): the entry handed to a user
    // library (0 when not linked; meaningful only in the running program,
    // so never stored), then the words the program file gives (the target
    // procedure, the receiving library procedure, the parameter position).
    static constexpr int kRefEntryWord = 0;

    // --- fields ------------------------------------------------------------------------
    // Mutable for heldBytes(), a look at the record that clears
    // VAR_TEXTS_UNCOUNTED when it keeps a count.
    mutable std::uint8_t flags = 0;
    std::uint8_t kind = KIND_UNSET;
    std::uint8_t type = 0;      // type code (values/typecodes.h); 0 = not yet typed
    std::int8_t dimCount = 0;   // 0 scalar, 1 vector, up to 8
    // 0, except while a user-library call holds the storage converted in
    // place to a narrower C type: then that type's code (1 to 7).
    std::uint8_t conversionMark = 0;
    char* name = nullptr;       // owned, NUL-terminated; temporaries have none
    const char* displayName = nullptr;  // borrowed; names the variable in error messages when set
    std::uint32_t* dims = nullptr;      // dimCount extents (owned); type 16: the reference words
    qData* value = nullptr;             // owned; null = undefined

    // --- allocation ----------------------------------------------------------------------
    // From the system heap; a failed allocation makes `new` yield null.
    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* p) noexcept;
    static void* operator new[](std::size_t) = delete;
    static void operator delete[](void*) = delete;

    // The interpreter installs this to release a generated call-back named
    // by a function reference's entry word when the record holding it goes
    // or its words are replaced; the interpreter releases only a call-back
    // that `holder` owns (a copy of a reference names the same entry but
    // does not own it). Null: nothing to release.
    using StubReleaser = void (*)(std::uint32_t entryWord, const qVar* holder);
    static StubReleaser releaseCallbackStub;

    // --- construction --------------------------------------------------------------------
    // All fields 0 and the given type, no value.
    explicit qVar(int type = 0) : type(static_cast<std::uint8_t>(type)) {}
    ~qVar();
    qVar(const qVar&) = delete;
    qVar& operator=(const qVar&) = delete;

    // Each clears every field first and returns this record.
    // Shaped like source (a real scalar without value when source is null).
    qVar* makeShapedLike(const qVar* source, int type, int* err);
    // Shaped like source, each extent the larger of source's and otherDims'.
    qVar* makeShapedAsMax(const qVar* source, int type, const std::uint32_t* otherDims, int* err);
    qVar* makeWithShape(int kind, int type, int dimCount, const std::uint32_t* dims, int* err);
    // A fresh uninitialised list of dimCount entries in place of the old one.
    void allocateDimensions(int* err);

    // --- value ---------------------------------------------------------------------------
    // A zero value for type and dimCount; the caller released any earlier one.
    void createValue(int* err);
    // Drops the value (and the list, except for type 16); sets the change marks.
    void releaseValue();
    // Every element zero, false or empty; sets the change marks.
    void zeroValue();
    // One `or`: the run loop's stores inline it everywhere.
    void markChanged() { flags |= VAR_CHANGE_MARKS | VAR_TEXTS_UNCOUNTED; }
    // A real scalar (type 5, no dimensions) that has a value holds a qReal,
    // whatever made it: the run loop's fast paths read such a value without
    // asking its class. Builds with assertions check the rule wherever a
    // record takes a value or a type; others do nothing.
#ifdef NDEBUG
    void checkScalarClass() const {}
#else
    void checkScalarClass() const;
#endif
    // The bytes the value takes on the heap: its objects, element buffers
    // and texts, each block with the heap's own header beside it (an
    // estimate: what the heap gives for a block is not asked). 0 without a
    // value. Walks the texts of a string array; otherwise the shape, and
    // the spare room a flat array keeps to grow into, tell. A vector of
    // texts in a table (not a temporary) keeps the count of its texts
    // until the record changes, so that asking again for an unchanged one
    // (a recursion level counted at each call it makes) costs no walk.
    std::uint64_t heldBytes() const;
    // Called at each walk of the texts of a vector of texts by heldBytes()
    // while a test sets it, to see that an unchanged one is not walked
    // again. Null otherwise.
    static void (*textsWalked)();
    bool isTemporary() const { return (flags & VAR_IN_TABLE) == 0; }
    bool hasValue() const { return value != nullptr; }
    // The name that error messages use: displayName, else name.
    const char* reportName() const { return displayName ? displayName : name; }

    // --- comparing, copying, moving --------------------------------------------------------
    static int shapeDiffers(const qVar* a, const qVar* b);
    void copyFrom(const qVar* source, int* err);
    // A new temporary copy (or an empty record of the same type when there
    // is no valid value); null and 36 on allocation failure.
    qVar* clone(int* err) const;
    // The record takes source's value (and kind, type and dimensions);
    // source is left without one. moveFrom releases the record's own value
    // first, which sets the change marks; takeResult, for a record without
    // a value, sets none. Neither takes the count of texts the value may
    // carry as this record's.
    void moveFrom(qVar* source);
    void takeResult(qVar* source);

    // --- conversions in place ------------------------------------------------------------
    void promoteToComplex(int* err);
    void takeRealPart(int* err);
    void takeImagPart(int* err);

    // --- text ----------------------------------------------------------------------------
    void parseFromString(const char* text);
    // The print op codes pass the executor's output settings.
    void formatToStream(std::ostream& stream, const int* setting, const double* zeroThreshold) const;

    // --- stream form ---------------------------------------------------------------------
    std::uint64_t tapeSize() const;
    void writeToTape(qTape& tape) const;
    void readFromTape(qTape& tape);
    bool writeToFile(qFileStream& stream) const;
    bool readFromFile(qFileStream& stream);

    // --- subscripts, ranges, constants ---------------------------------------------------
    // Whether the element was copied; on false an error was stored and
    // the result is as it was.
    static bool fetchElement(qVar* result, const qVar* source, const qIndexFrame* frame, int origin, int* err,
                             const char** name);
    static qVar* extractSubArray(qVar* result, const qVar* source, const qIndexFrame* frame, int origin, int* err,
                                 const char** name);
    static void buildRange(qVar* result, qExStack& stack, int* err, const char** name);
    static void buildSteppedRange(qVar* result, qExStack& stack, int* err, const char** name);
    static void buildCountedRange(qVar* result, qExStack& stack, int* err, const char** name);
    static void fillLinearRange(qVar* result, const qVar* a, const qVar* b, int* err);
    static void fillSteppedRange(qVar* result, const qVar* start, const qVar* end, const qVar* step, int* err);
    static void fillCountedRange(qVar* result, const qVar* start, const qVar* end, const qVar* count, int* err);
    static void makeTrue(qVar* record, int* err);
    static void makeFalse(qVar* record, int* err);
    static void makePi(qVar* record, int* err);
    static void makeE(qVar* record, int* err);
    static void makeLargest(qVar* record, int* err);
    static void makeZero(qVar* record, int* err);

    // --- assignments ---------------------------------------------------------------------
    static void assign(qVar* target, qExStack& stack, int* err, const char** name);
    static void assignMasked(qVar* target, qExStack& stack, int* err, const char** name, int mode);
    static void measureList(qVar* result, qExStack& stack, int count, int* type, std::uint32_t* elements, int* err,
                            const char** name);
    static void concatenateFromStack(qVar* result, qExStack& stack, int count, int* err, const char** name);
    // Op code 0x14: the concatenation of the count top entries replaces the
    // target; a failed concatenation leaves the target as it was.
    static void assignList(qVar* target, qExStack& stack, int count, int* err, const char** name);
    static void assignMaskedList(qVar* target, qExStack& stack, int count, int* err, const char** name, int mode);
    static void discardAssign(qVar* target, qExStack& stack, int* err, const char** name);
    static void discardMaskedAssign(qVar* target, qExStack& stack, int* err, const char** name, int mode);
    static void discardListAssign(qVar* target, qExStack& stack, int count, int* err, const char** name);
    static void discardMaskedListAssign(qVar* target, qExStack& stack, int count, int* err, const char** name,
                                        int mode);
    static void discardSubArrayAssign(qVar* target, qExStack& stack, const qIndexFrame* frame, int origin, int* err,
                                      const char** name);
    static void discardMaskedSubArrayAssign(qVar* target, qExStack& stack, const qIndexFrame* frame, int origin,
                                            int* err, const char** name, int mode);
    static void discardSubArrayListAssign(qVar* target, qExStack& stack, int count, const qIndexFrame* frame,
                                          int origin, int* err, const char** name);
    static void discardMaskedSubArrayListAssign(qVar* target, qExStack& stack, int count, const qIndexFrame* frame,
                                                int origin, int* err, const char** name, int mode);
    static void markMatrixKind(qVar* target, int* err, int dimCount);

    // --- sub-array assignment ------------------------------------------------------------
    static void assignSubArray(qVar* target, qExStack& stack, const qIndexFrame* frame, int origin, int* err,
                               const char** name);
    static void assignSubArrayFromStack(qVar* target, qExStack& stack, const qIndexFrame* frame, int origin,
                                        int* err, const char** name);
    static void assignMaskedSubArray(qVar* target, qExStack& stack, const qIndexFrame* frame, int origin, int* err,
                                     const char** name, int mode);
    static void assignListToSubArray(qVar* target, qExStack& stack, int count, const qIndexFrame* frame, int origin,
                                     int* err, const char** name);
    static void assignMaskedListToSubArray(qVar* target, qExStack& stack, int count, const qIndexFrame* frame,
                                           int origin, int* err, const char** name, int mode);
    static void storeSubArray(qVar* target, const qVar* source, const qIndexFrame* frame, int origin, int* err,
                              const char** name);

    // --- dimension statement and array building ------------------------------------------
    static void dimension(qVar* target, qExStack& stack, const qIndexFrame* frame, int* err, const char** name,
                          int mode);
    static void measureRows(qVar* result, qExStack& stack, int count, int* err, const char** name);
    static void buildFromRows(qVar* result, qExStack& stack, int count, int* err, const char** name);
    static void rotateIndices(qVar* destination, const qVar* source);

    // --- data files ----------------------------------------------------------------------
    // The routines behind the data-file op codes. `file` is the op code's
    // operand: a data-file variable (type 1), or for the value reads and
    // writes also a string variable, whose text is parsed or appended to.
    // Listed values are the `count` entries nearest the stack top, taken in
    // the order they were pushed; they are popped whatever happens. Each
    // routine but closeDataFile only pops its operands when the error word
    // already holds a code above 4. Files are resolved against the
    // directory given by setDataFileDirectory; the process's current
    // directory is never changed.
    //
    // The stack top (a string scalar) names the file; the variable becomes a
    // data file that is not open yet. A failed check leaves it as it was.
    static void openDataFile(qVar* file, qExStack& stack, int* err, const char** name, bool binary);
    static void setDataFileDirectory(qVar* file, const qString& workDir, int* err, const char** name);
    static void closeDataFile(qVar* file, int* err, const char** name);
    // 0 after an error.
    static double dataFileSize(qVar* file, int* err, const char** name);
    static double dataFilePosition(qVar* file, int* err, const char** name);
    static bool dataFileAtEnd(qVar* file, int* err, const char** name);
    static bool dataFileExists(qVar* file, int* err, const char** name);
    // The stack top (a real scalar) is the new position.
    static void seekDataFile(qVar* file, qExStack& stack, int* err, const char** name);
    // Deletes the file; the variable stays a data file with an empty name.
    static void deleteDataFile(qVar* file, int* err, const char** name);
    // Every element of each listed value; an undefined target becomes a
    // real scalar.
    static void readValuesFromFile(qVar* file, qExStack& stack, int count, int* err, const char** name);
    // One text line per row into the listed values as columns.
    static void readTableFromFile(qVar* file, qExStack& stack, int count, int* err, const char** name);
    // One text line into the stack top.
    static void readLineFromFile(qVar* file, qExStack& stack, int* err, const char** name);
    // Every element of each listed value, then a line end when lineEnd is set.
    static void writeValuesToFile(qVar* file, qExStack& stack, int count, int precision, int width,
                                  std::uint32_t formatFlags, double zeroThreshold, int* err, const char** name,
                                  bool lineEnd);
    // The listed scalars and vectors as columns, one text line per row.
    static void writeTableToFile(qVar* file, qExStack& stack, int count, int precision, int width,
                                 std::uint32_t formatFlags, double zeroThreshold, int* err, const char** name);

private:
    // Every field back to 0 without freeing anything (the shaping
    // constructors start from it).
    void clearFields();
    // Frees the function-reference words and the call-back they own.
    void releaseFunctionReference();
    // The texts' part of heldBytes() for a vector of texts: kept with the
    // array while VAR_TEXTS_UNCOUNTED is clear, else walked.
    std::uint64_t vectorTextBytes() const;
};

[[gnu::always_inline]] inline void qExStack::recycle(qVar* v) {
    const int index = poolIndex(v->type);
    if (index >= 0 && v->dimCount == 0 && v->value && v->conversionMark == 0 && pools_[index].count < pools_[index].room) {
        // A pooled record becomes some later result: the name it carried
        // (a function's, for a result) and its kind (a matrix's, say) are
        // no longer its own. Every result made in it starts plain, on
        // every path.
        v->displayName = nullptr;
        v->kind = qVar::KIND_PLAIN;
        Pool& pool = pools_[index];
        pool.items[pool.count++] = v;
        return;
    }
    recycleBeyondRoom(v);
}

[[gnu::always_inline]] inline qVar* const* qExStack::cycleReals(int copies) {
    Pool& pool = pools_[1];
    qVar** items = pool.items + (pool.count - 1 - copies);
    qVar* r = items[0];
    for (int m = 0; m < copies; ++m) {
        // A handful of records: the empty asm hides the index from the
        // compiler, which would otherwise call memmove for the loop and pay
        // more for the call than for the moves.
        asm("" : "+r"(m));
        items[m] = items[m + 1];
    }
    items[copies] = r;
    return items;
}

[[gnu::always_inline]] inline void qExStack::pop() {
    if (top_ < 0) return;
    qVar* v = entries_[top_];
    entries_[top_--] = nullptr;
    if (v && v->isTemporary()) recycle(v);
}
