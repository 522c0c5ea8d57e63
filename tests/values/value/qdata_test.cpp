/*
 * Pins what a value class inherits from qData when it overrides nothing, how values are allocated
 * and made, and where some operations sit in the virtual table. The tests of the defaults call an
 * empty subclass with start values that a stray store would change, and look at those values
 * afterwards; a local subclass that counts its calls shows how the deep forms forward. The factory
 * tests use a vector of reals and a guard that makes a chosen allocation fail while it is in
 * scope. Error words travel by pointer, with 0 for no error and 36 for a memory failure.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <sstream>

#include "core/runtime/heap.h"
#include "values/support/test_vector.h"
#include "values/value/qdata.h"

namespace {

// A value class that overrides nothing: everything it answers is a default.
class qBare : public qData {};

const std::uint32_t kDims[] = {3, 2};

TEST(QDataDefaults, AccessorsAnswerNeutralResults) {
    qBare v;
    EXPECT_EQ(v.isValid(), 1);
    EXPECT_EQ(v.getString(), "");
    EXPECT_EQ(v.getStringAt(5), "");
    EXPECT_EQ(&v.getString(), &v.getStringAt(5));  // one shared empty string
    EXPECT_EQ(v.getBool(), 0);
    EXPECT_EQ(v.getReal(), 0.0L);
    EXPECT_EQ(v.getImag(), 0.0L);
    EXPECT_EQ(v.getBoolAt(2), 0);
    EXPECT_EQ(v.getRealAt(2), 0.0L);
    EXPECT_EQ(v.getImagAt(2), 0.0L);
    EXPECT_EQ(v.getStorage(), nullptr);
    EXPECT_EQ(v.getElementAt(0), nullptr);
    EXPECT_EQ(v.getBoolBuffer(), nullptr);
    EXPECT_EQ(v.getRealBuffer(), nullptr);
    EXPECT_EQ(v.getImagBuffer(), nullptr);
    EXPECT_EQ(v.getStringBuffer(), nullptr);
    EXPECT_EQ(v.getElementBuffer(), nullptr);
    EXPECT_EQ(v.getRealBufferRef(), nullptr);
    EXPECT_EQ(v.getImagBufferRef(), nullptr);
    EXPECT_EQ(v.byteSize(kDims), 0u);
    // Even a search for the value itself answers 0. The number arrays answer their element count
    // when nothing matches, so a 0 from this default must not be read as that kind of "not found".
    EXPECT_EQ(v.indexOf(kDims, &v), 0u);
    EXPECT_EQ(v.indexOfMax(kDims), 0u);
    EXPECT_EQ(v.indexOfMin(kDims), 0u);
}

TEST(QDataDefaults, TestsAnswerFalse) {
    qBare v, other;
    int (qData::*const wholeValue[])(const std::uint32_t*) const = {
        &qData::isReal, &qData::isImaginary, &qData::anyNegative, &qData::anyNonPositive,
        &qData::anyAbsAboveOne, &qData::anyAbsAtLeastOne, &qData::anyAbsBelowOne, &qData::anyAbsAtMostOne};
    for (auto test : wholeValue) EXPECT_EQ((v.*test)(kDims), 0);
    int (qData::*const elementTests[])(std::uint32_t) const = {
        &qData::isPositiveAt, &qData::isNonNegativeAt, &qData::isNegativeAt,
        &qData::isNonPositiveAt, &qData::isZeroAt, &qData::isNonZeroAt};
    for (auto test : elementTests) EXPECT_EQ((v.*test)(0), 0);
    // isEqual and isNotEqual both answer 0 here, so the defaults are not each other's negation and
    // a caller cannot derive one from the other.
    int (qData::*const compare[])(const qData*) const = {
        &qData::isGreater, &qData::isGreaterOrEqual, &qData::isLess,
        &qData::isLessOrEqual, &qData::isEqual, &qData::isNotEqual};
    for (auto test : compare) EXPECT_EQ((v.*test)(&other), 0);
    int (qData::*const compareAt[])(const qData*, std::uint32_t) const = {
        &qData::isGreaterAt, &qData::isGreaterOrEqualAt, &qData::isLessAt,
        &qData::isLessOrEqualAt, &qData::isEqualAt, &qData::isNotEqualAt};
    for (auto test : compareAt) EXPECT_EQ((v.*test)(&other, 1), 0);
    EXPECT_EQ(v.containsValue(&other, kDims), 0);
}

// The defaults that could do harm are those with an error word or an output
// argument: none of them may store into it.
TEST(QDataDefaults, StoreNoErrorAndWriteNoOutput) {
    qBare v, other;
    int err = 0;
    // Each variable starts at a value of its own other than 0, so a store of 0 would show as well
    // as a store of anything else.
    std::uint32_t index = 7, offset = 9, out = 11;
    double mn = 1.5, mx = 2.5;
    double* table[1] = {nullptr};

    // Null comes back while err stays 0: for a class without factories the pointer itself has to
    // be tested, not just the error word.
    EXPECT_EQ(v.newOfSameType(kDims, &err), nullptr);
    EXPECT_EQ(v.clone(kDims, &err), nullptr);
    EXPECT_EQ(v.cloneDeep(kDims, 2, 5, &err), nullptr);
    v.resize(kDims, kDims, &err);
    v.resizeDeep(kDims, kDims, 2, 5, &err);
    v.leavesToComplex(kDims, 2, &err);
    v.leavesToRealPart(kDims, 2, &err);
    v.leavesToImagPart(kDims, 2, &err);
    v.buildLevel(kDims, 2, 5, table, table, &index, &err);
    v.build(kDims, 2, 5, &err);
    v.collectLeafBuffers(kDims, table, table, &index);
    v.rebuildLeafTables(kDims, 2, 7, &err);
    v.matrixPowerFrom(&other, &other, kDims, 5, &err);
    v.factorialInPlace(kDims, &err);
    v.factorialFrom(&other, kDims, &err);
    v.sumAlongFrom(2, kDims, &other, kDims, 1, &err);
    v.productAlongFrom(2, kDims, &other, kDims, -1, &err);
    // Null tables and, further down, null functions are passed on purpose: a default that touched
    // its arguments would crash here.
    v.interpolateLinearInPlace(nullptr, nullptr, 0, kDims, &err);
    v.interpolateLinearFrom(nullptr, nullptr, 0, &other, kDims, &err);
    v.interpolateSplineInPlace(nullptr, nullptr, 0, kDims, &err);
    v.interpolateSplineFrom(nullptr, nullptr, 0, &other, kDims, &err);
    v.fitPolynomial(1, 3, &other, &other, nullptr, kDims, &err);
    v.fitLinearCombination(&other, &other, nullptr, kDims, &err);
    v.fftInPlace(2, kDims, 1, &err);
    v.fftAlongInPlace(1, 2, kDims, -1, &err);
    v.findZeroCrossingFrom(&other, &other, kDims, &err);
    v.findRootInPlace(nullptr, kDims, 1e-6, &err);
    v.findRootFrom(nullptr, &other, kDims, 1e-6, &err);
    v.integrateSamplesInPlace(&other, kDims, &err);
    v.integrateSamplesFrom(&other, &other, kDims, &err);
    v.integrateFunctionCumulativeInPlace(nullptr, kDims, 1e-6, &err);
    v.integrateFunctionCumulativeFrom(nullptr, &other, kDims, 1e-6, &err);
    v.integrateSamplesDefiniteFrom(&other, &other, kDims, nullptr, &other, &err);
    v.integrateFunctionInPlace(nullptr, &other, kDims, 1e-6, &err);
    v.integrateFunctionFrom(nullptr, &other, &other, kDims, 1e-6, &err);
    v.differentiateSamplesInPlace(&other, kDims, &err);
    v.differentiateSamplesFrom(&other, &other, kDims, &err);
    v.differentiateFunctionInPlace(nullptr, kDims, &err);
    v.differentiateFunctionFrom(nullptr, &other, kDims, &err);
    v.determinantFrom(&other, kDims, &err);
    v.invertInPlace(kDims, &err);
    v.invertFrom(&other, kDims, &err);
    v.solveLinearFrom(&other, &other, kDims, &err);
    v.solveLeastSquaresFrom(&other, &other, kDims, &err);
    v.svdFrom(&other, kDims, &err);
    v.diffractionIntegralFrom(kDims, &other, kDims, &other, &other, &other, &other, &other, &other, &err);
    v.indexOfInto(kDims, &other, &out);
    v.minMax(kDims, &mn, &mx);
    v.minMaxWithErrors(kDims, &other, kDims, &mn, &mx);
    v.parseTextAt(kDims, &other, &offset);

    // err is not reset between the calls, so this one check covers them all; when it fails, it
    // does not tell which call stored the code.
    EXPECT_EQ(err, 0);
    EXPECT_EQ(index, 7u);
    EXPECT_EQ(table[0], nullptr);
    EXPECT_EQ(out, 11u);
    EXPECT_EQ(offset, 9u);
    EXPECT_EQ(mn, 1.5);
    EXPECT_EQ(mx, 2.5);

    // Text and raw-storage defaults write nothing either.
    std::ostringstream text;
    int width = 0;
    double threshold = 1e-15;
    v.formatToStream(kDims, text, &width, &threshold);
    EXPECT_EQ(text.str(), "");
    qBare strDst;
    v.formatIntoText(kDims, &strDst, 4, 0, 0, &threshold);
    v.formatInto(&strDst, kDims);
    EXPECT_EQ(strDst.getString(), "");
}

TEST(QDataDefaults, SharedEmptyStringDropsWhatACallerWroteIntoIt) {
    qBare v;
    v.getString() = "stray text";  // a caller assigning to a value without texts
    // One string serves all values without texts, so it has to come back empty at the next access.
    // Otherwise a text written through one value would turn up in another.
    EXPECT_EQ(v.getString(), "");
    EXPECT_EQ(v.getStringAt(3), "");
}

// cloneDeep and resizeDeep of a class that is not a nested array are clone
// and resize.
TEST(QDataDefaults, DeepFormsForwardToTheFlatOnes) {
    struct Recorder : qData {
        mutable int clones = 0;
        int resizes = 0;
        // Kept as the pointer, not as a copy of the numbers, so the test can tell that the new
        // list arrived and not the old one.
        const std::uint32_t* lastDims = nullptr;
        qData* clone(const std::uint32_t* dims, int* err) const override {
            ++clones;
            *err = 3;
            return nullptr;
        }
        void resize(const std::uint32_t* oldDims, const std::uint32_t* newDims, int* err) override {
            ++resizes;
            lastDims = newDims;
            *err = 36;
        }
    } r;
    int err = 0;
    EXPECT_EQ(r.cloneDeep(kDims, 2, 5, &err), nullptr);
    EXPECT_EQ(r.clones, 1);
    EXPECT_EQ(err, 3);
    const std::uint32_t bigger[] = {5, 2};
    r.resizeDeep(kDims, bigger, 2, 5, &err);
    EXPECT_EQ(r.resizes, 1);
    EXPECT_EQ(r.lastDims, bigger);
    EXPECT_EQ(err, 36);
}

// --- allocation and the factories ---------------------------------------------

TEST(QDataLifeCycle, FailedObjectAllocationGivesNullNotAnException) {
    heap::FailureGuard failAll(0);
    // A new expression tests for null and skips the constructor only if the operator new it uses
    // is declared non-throwing. With a throwing one this line would end in std::bad_alloc or
    // construct at a null address.
    qBare* v = new qBare;
    EXPECT_EQ(v, nullptr);
}

TEST(QDataLifeCycle, FactoriesReportMemoryFailureAndLeakNothing) {
    qTestVector source(3);
    const double x = 2.5;
    source.setRealAt(1, &x);
    const std::uint32_t dims[] = {3};
    // Allocation 0 is the object, allocation 1 its buffer: failing either
    // gives null and 36, and a value whose buffer failed is destroyed again
    // (the sanitizer build reports it if it leaks).
    for (std::uint64_t failing : {0u, 1u}) {
        for (bool cloning : {false, true}) {
            SCOPED_TRACE(testing::Message() << "failing allocation " << failing << (cloning ? " clone" : " new"));
            int err = 3;  // a soft code already there is overwritten
            qData* made;
            {
                // The guard ends with this block because the checks below allocate too, for their
                // messages, and must not be hit by the failure.
                heap::FailureGuard guard(failing);
                made = cloning ? source.clone(dims, &err) : source.newOfSameType(dims, &err);
            }
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(err, 36);
        }
    }
    // Without a guard both factories succeed and show how they differ: element 1 is 0 in the new
    // value and 2.5 in the clone.
    int err = 0;
    std::unique_ptr<qData> fresh(source.newOfSameType(dims, &err));
    std::unique_ptr<qData> copy(source.clone(dims, &err));
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(fresh->getRealAt(1), 0.0L);
    EXPECT_EQ(copy->getRealAt(1), 2.5L);
}

TEST(QDataLifeCycle, ValidOrNullPassesAValidValueThrough) {
    int err = 0;
    qTestVector* v = qData::validOrNull(new qTestVector(2), &err);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(err, 0);
    delete v;
    qTestVector* none = nullptr;
    // Null is what a failed new hands over, so a factory can wrap its new expression directly and
    // still report 36.
    EXPECT_EQ(qData::validOrNull(none, &err), nullptr);
    EXPECT_EQ(err, 36);
}

// --- the order of the operations ----------------------------------------------

#if defined(__GNUC__) && defined(__x86_64__)
// Under the Itanium C++ ABI a pointer to a virtual member function holds one
// plus the byte offset of its slot in the virtual table.
template <class F>
std::ptrdiff_t slotOf(F member) {
    // The representation is two words, the slot and an adjustment of the object pointer. With
    // another size the arithmetic below would be meaningless.
    static_assert(sizeof(F) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    std::memcpy(words, &member, sizeof words);
    // With 8-byte pointers slot 17 is held as 17 * 8 + 1 = 137, and (137 - 1) / 8 gives 17 again.
    return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

TEST(QDataLayout, OperationsSitInTheirSlots) {
    // Slot numbers by which the interpreter's design refers to operations,
    // and the two ends of the table: 299 operations before the destructor.
    EXPECT_EQ(slotOf(&qData::isValid), 0);
    EXPECT_EQ(slotOf(&qData::getImagBufferRef), 17);
    EXPECT_EQ(slotOf(&qData::log10InPlace), 159);
    EXPECT_EQ(slotOf(&qData::log10From), 160);
    // Checking both ends of a run catches a change inside it: a virtual function inserted between
    // this one and cscFrom leaves 161 alone but moves 172.
    EXPECT_EQ(slotOf(&qData::sinInPlace), 161);
    EXPECT_EQ(slotOf(&qData::cscFrom), 172);
    EXPECT_EQ(slotOf(&qData::fftAlongInPlace), 239);
    EXPECT_EQ(slotOf(&qData::syncLength), 298);
}
#endif

}  // namespace
