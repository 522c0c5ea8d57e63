/*
 * Checks the array of texts, with its optional table of character pointers, by running operations
 * on small arrays and comparing the elements as plain vectors. The table is the main hazard: an
 * operation that moves an element's characters must also renew that element's entry, so one test
 * runs a long list of changes against a tabled array. Other tests cover failed allocations, masks,
 * element pairing when counts differ, sorting, parsing, and the input, file and tape forms.
 * Element counts travel beside the arrays as dimension lists, and a null list accompanies a scalar
 * argument.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "values/file/datafile.h"
#include "values/string/str.h"
#include "values/string/strarray.h"
#include "values/support/string_doubles.h"
#include "values/support/text_input.h"

namespace {

using Texts = std::vector<std::string>;

// Elements are set after construction, so a table built for empty texts already has to follow
// these changes before a test begins.
std::unique_ptr<qStrArray> arrayOf(const Texts& texts, bool withTable = false) {
    auto a = std::unique_ptr<qStrArray>(new qStrArray(static_cast<std::uint32_t>(texts.size()), withTable));
    for (std::uint32_t i = 0; i < texts.size(); ++i) a->setStringAt(i, texts[i]);
    return a;
}

// Reads as many elements as the array itself reports, so comparing the result with an expected
// vector also checks the count.
Texts textsOf(const qStrArray& a) {
    Texts out;
    for (std::uint32_t i = 0; i < a.count(); ++i) out.push_back(a.getStringAt(i));
    return out;
}

// Every entry of the table points at the current characters of its element.
::testing::AssertionResult tableIsCurrent(const qStrArray& a) {
    if (!a.charTable()) return ::testing::AssertionFailure() << "no table";
    for (std::uint32_t i = 0; i < a.count(); ++i) {
        // This must stay a reference: a copied string would have its own buffer, and the pointer
        // comparison below would fail for a correct table.
        const qString& s = a.getStringAt(i);
        // The address is compared first, so strcmp runs only on an entry known to point at live
        // characters and never follows a stale pointer.
        if (a.charTable()[i] != s.data() || std::strcmp(a.charTable()[i], s.c_str()) != 0)
            return ::testing::AssertionFailure() << "entry " << i << " is stale";
    }
    return ::testing::AssertionSuccess();
}

// Long enough to live outside the string object, so that every change of
// an element moves its characters.
std::string longText(const char* tag) { return std::string(tag) + " and enough characters to need the heap"; }

}  // namespace

TEST(StrArray, ConstructionMakesEmptyElementsAndAskedForTable) {
    qStrArray plain(3, false), tabled(3, true), none(0, true);
    EXPECT_EQ(plain.isValid(), 1);
    EXPECT_EQ(plain.charTable(), nullptr);
    EXPECT_EQ(textsOf(plain), Texts(3, ""));
    EXPECT_TRUE(tableIsCurrent(tabled));
    // An array of no elements is still valid; only a failed allocation or a release makes one
    // invalid.
    EXPECT_EQ(none.isValid(), 1);
    EXPECT_EQ(plain.getStringAt(3), "");  // past the end: the shared empty text
    EXPECT_EQ(plain.getStringBuffer()[1], "");

    const qString source[] = {"x", "y"};
    qStrArray copies(2, source);
    EXPECT_EQ(textsOf(copies), (Texts{"x", "y"}));
    // Copying from a plain string array gives no table; it has to be asked for.
    EXPECT_EQ(copies.charTable(), nullptr);
}

TEST(StrArray, AFailedAllocationLeavesTheArrayInvalid) {
    for (std::uint64_t failing = 0; failing < 2; ++failing) {
        heap::FailureGuard guard(failing);  // the elements, then the table
        qStrArray a(4, true);
        // With failing at 1 the elements were obtained and only the table was refused, yet the
        // array must still report itself invalid and hold no text.
        EXPECT_EQ(a.isValid(), 0) << failing;
        EXPECT_EQ(a.charTable(), nullptr);
        EXPECT_EQ(a.getString(), "");
    }
}

TEST(StrArray, TheTableFollowsEveryChangeOfTheElements) {
    const std::uint32_t dims[] = {3};
    const std::uint32_t one[] = {1};
    qStr scalar(longText("scalar"));
    qTestBools mask{1, 0, 1};
    qTestNumbers two(2), seven(7);
    ScratchFolder folder;
    folder.write("in.txt", longText("w1") + " " + longText("w2") + " x y z\nline\n");

    using Change = std::function<void(qStrArray&)>;
    // Each entry runs on its own tabled array of three long texts, and the loop checks only the
    // table, not the resulting texts. A new method that changes elements belongs in this list.
    const std::pair<const char*, Change> changes[] = {
        {"setStringAt", [&](qStrArray& a) { a.setStringAt(1, longText("set")); }},
        {"setString", [&](qStrArray& a) { a.setString(longText("first")); }},
        {"assignFrom scalar", [&](qStrArray& a) { a.assignFrom(&scalar, dims, nullptr, 0); }},
        {"assignFrom array", [&](qStrArray& a) {
             // The source array is destroyed when the lambda returns, so entries pointing into it
             // instead of into the destination's own copies would dangle.
             auto src = arrayOf({longText("a"), longText("b"), longText("c")});
             a.assignFrom(src.get(), dims, &mask, 0);
         }},
        {"assignRangeFrom", [&](qStrArray& a) {
             auto src = arrayOf({longText("r1"), longText("r2")});
             a.assignRangeFrom(1, src.get(), 2, nullptr, 0);
         }},
        {"assignElementFrom", [&](qStrArray& a) { a.assignElementFrom(2, &scalar, 0); }},
        {"fillFrom", [&](qStrArray& a) { a.fillFrom(dims, &scalar); }},
        {"clear", [&](qStrArray& a) { a.clear(dims); }},
        {"clearByMask", [&](qStrArray& a) { a.clearByMask(dims, &mask, 0); }},
        {"addInPlace", [&](qStrArray& a) { a.addInPlace(&scalar, dims); }},
        {"addFrom", [&](qStrArray& a) { a.addFrom(&a, &scalar, dims, nullptr); }},
        {"sortInPlace", [&](qStrArray& a) { a.sortInPlace(dims); }},
        {"sortFrom", [&](qStrArray& a) {
             auto src = arrayOf({longText("z"), longText("y"), longText("x")});
             a.sortFrom(src.get(), dims);
         }},
        {"setTextLength", [&](qStrArray& a) { a.setTextLength(&seven, dims, nullptr); }},
        {"toUpperFrom", [&](qStrArray& a) { a.toUpperFrom(&a, dims); }},
        {"toLowerFrom", [&](qStrArray& a) { a.toLowerFrom(&a, dims); }},
        {"substringFrom", [&](qStrArray& a) { a.substringFrom(&a, &two, nullptr, dims, nullptr, nullptr); }},
        {"insertText", [&](qStrArray& a) { a.insertText(&two, &scalar, dims, nullptr, nullptr); }},
        {"deleteText", [&](qStrArray& a) { a.deleteText(&two, &seven, dims, nullptr, nullptr); }},
        {"parseText", [&](qStrArray& a) { a.parseText(dims, longText("p1") + " " + longText("p2")); }},
        {"parseTextAt", [&](qStrArray& a) {
             std::uint32_t at = 0;
             qStr text(longText("q1") + " " + longText("q2"));
             a.parseTextAt(dims, &text, &at);
         }},
        {"readFromInput", [&](qStrArray& a) {
             qTextInput input(longText("i1") + "\n" + longText("i2"));
             a.readFromInput(dims, &input);
         }},
        {"readElementFromInput", [&](qStrArray& a) {
             qTextInput input(longText("e1"));
             a.readElementFromInput(1, &input);
         }},
        {"readStringFromInput", [&](qStrArray& a) {
             qTextInput input(longText("l1") + "\n" + longText("l2"));
             a.readStringFromInput(dims, &input);
         }},
        {"readFromTape", [&](qStrArray& a) {
             auto src = arrayOf({longText("t1"), longText("t2"), longText("t3")});
             qTape tape(0);
             src->writeToTape(dims, tape);
             qTape reader(tape.buffer(), tape.position());
             a.readFromTape(dims, reader);
         }},
        {"syncLength", [&](qStrArray& a) {
             // Writes through the table itself: a NUL at position 3 leaves "c a" of the first
             // element, and syncLength then has to shorten the string and keep the entry current.
             a.charTable()[0][3] = '\0';
             a.syncLength(dims);
         }},
        {"readFromFile", [&](qStrArray& a) {
             qDataFile file("in.txt", false);
             file.setDirectory(folder.text());
             file.open();
             a.readFromFile(dims, &file);
         }},
        {"readLineFromFile", [&](qStrArray& a) {
             qDataFile file("in.txt", false);
             file.setDirectory(folder.text());
             file.open();
             a.readLineFromFile(dims, &file);
         }},
        {"resize", [&](qStrArray& a) {
             int err = 0;
             const std::uint32_t bigger[] = {500};
             // Growing from 3 to 500 elements and shrinking back changes the element storage in
             // both directions, with a write to the last new element in between.
             a.resize(dims, bigger, &err);
             a.setStringAt(499, longText("last"));
             a.resize(bigger, dims, &err);
             EXPECT_EQ(err, 0);
         }},
        {"resizeDeep", [&](qStrArray& a) {
             int err = 0;
             a.resizeDeep(dims, one, 1, 2, &err);
             EXPECT_EQ(a.count(), 1u);
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // The order c, a, b is unsorted on purpose, so that the sorting entries really have to
        // move elements.
        auto a = arrayOf({longText("c"), longText("a"), longText("b")}, true);
        // Stops here if the table is already stale, so that a failure after the change can be
        // blamed on the change.
        ASSERT_TRUE(tableIsCurrent(*a));
        change(*a);
        EXPECT_TRUE(tableIsCurrent(*a));
    }
}

TEST(StrArray, TheTableSurvivesGrowth) {
    // The two texts are stored differently: one is short enough to sit inside its string object
    // and moves when the element storage moves, while the longer one lives on the heap. The entry
    // of the short text is the one that growth is likely to invalidate.
    auto a = arrayOf({"one", longText("two")}, true);
    int err = 0;
    const std::uint32_t two[] = {2}, many[] = {1000};
    a->resize(two, many, &err);
    ASSERT_EQ(err, 0);
    ASSERT_EQ(a->count(), 1000u);
    // Starts at 2 so that the first two elements stay as they were and are checked after growth
    // without having been set again.
    for (std::uint32_t i = 2; i < 1000; ++i) a->setStringAt(i, longText(std::to_string(i).c_str()));
    EXPECT_TRUE(tableIsCurrent(*a));
    EXPECT_STREQ(a->charTable()[0], "one");
    EXPECT_STREQ(a->charTable()[999], longText("999").c_str());
}

TEST(StrArray, FactoriesDecideWhichCopiesCarryATable) {
    // The middle text carries a NUL and a byte behind it. Array copies must keep them, whereas
    // cloning a single text stops at the first NUL.
    auto a = arrayOf({"b", std::string("a\0z", 3), "c"}, true);
    const std::uint32_t dims[] = {3};
    int err = 0;
    std::unique_ptr<qData> fresh(a->newOfSameType(dims, &err));
    std::unique_ptr<qData> copy(a->clone(dims, &err));
    std::unique_ptr<qData> deep(a->cloneDeep(dims, 1, 2, &err));
    ASSERT_TRUE(fresh && copy && deep);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(textsOf(static_cast<qStrArray&>(*fresh)), Texts(3, ""));
    EXPECT_EQ(static_cast<qStrArray&>(*fresh).charTable(), nullptr);
    EXPECT_EQ(textsOf(static_cast<qStrArray&>(*copy)), textsOf(*a));  // every byte kept
    // The original has a table but a plain clone does not; only the deep form builds one, pointing
    // at the copy's own characters.
    EXPECT_EQ(static_cast<qStrArray&>(*copy).charTable(), nullptr);
    EXPECT_EQ(textsOf(static_cast<qStrArray&>(*deep)), textsOf(*a));
    EXPECT_TRUE(tableIsCurrent(static_cast<qStrArray&>(*deep)));
    // Changing a copy never changes the original.
    copy->setStringAt(0, "changed");
    EXPECT_EQ(a->getStringAt(0), "b");
}

TEST(StrArray, FactoryFailuresReturnNullAnd36) {
    auto a = arrayOf({"x", "y"});
    const std::uint32_t dims[] = {2};
    using Factory = std::function<qData*(int*)>;
    const std::pair<const char*, Factory> factories[] = {
        {"newOfSameType", [&](int* err) { return a->newOfSameType(dims, err); }},
        {"clone", [&](int* err) { return a->clone(dims, err); }},
        {"cloneDeep", [&](int* err) { return a->cloneDeep(dims, 1, 2, err); }},
    };
    for (const auto& [name, make] : factories) {
        // Fail each allocation in turn until the factory needs no more.
        for (std::uint64_t failing = 0;; ++failing) {
            SCOPED_TRACE(testing::Message() << name << " failing at " << failing);
            int err = 0;
            // Counting starts afresh here, so that attempts() reflects this one factory call.
            heap::resetCounters();
            heap::failAfter(failing);
            std::unique_ptr<qData> made(make(&err));
            // The planned failure was met only if more allocations were tried than were let
            // through. A factory that needs two fails at 0 and at 1; at 2 it tries just two, so it
            // must succeed, and the loop ends.
            const bool reachedFailure = heap::attempts() > failing;
            // Lifted before the checks, so that the planned failure cannot reach beyond the
            // factory call.
            heap::clearFailure();
            if (!reachedFailure) {
                EXPECT_NE(made, nullptr);
                EXPECT_EQ(err, 0);
                break;
            }
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(err, 36);
        }
    }
}

TEST(StrArray, ResizeKeepsThePrefixAndSurvivesFailure) {
    auto a = arrayOf({"a", "b", "c"});
    int err = 0;
    const std::uint32_t three[] = {3}, two[] = {2}, five[] = {5};
    a->resize(three, five, &err);
    EXPECT_EQ(textsOf(*a), (Texts{"a", "b", "c", "", ""}));
    a->resize(five, two, &err);
    EXPECT_EQ(textsOf(*a), (Texts{"a", "b"}));
    EXPECT_EQ(err, 0);
    {
        // The guard has a block of its own, so that the texts compared afterwards can be allocated
        // normally.
        heap::FailureGuard failing(0);
        a->resize(two, five, &err);
    }
    EXPECT_EQ(err, 36);
    // A failed plain resize leaves the two old elements usable, in contrast to the deep form
    // below, which gives up the array.
    EXPECT_EQ(textsOf(*a), (Texts{"a", "b"}));

    // The deep form gives the array a table, or releases it on failure.
    int deepErr = 0;
    a->resizeDeep(two, three, 1, 2, &deepErr);
    EXPECT_EQ(deepErr, 0);
    EXPECT_TRUE(tableIsCurrent(*a));
    {
        heap::FailureGuard failing(0);
        a->resizeDeep(three, five, 1, 2, &deepErr);
    }
    EXPECT_EQ(deepErr, 36);
    EXPECT_EQ(a->isValid(), 0);
    EXPECT_EQ(a->charTable(), nullptr);

    // An array grown one element at a time, its table with it, whose next
    // growth past its room finds no memory for the elements or the table,
    // keeps its elements and a current table.
    auto b = arrayOf({"a"}, true);
    // Grows from 1 to 4 elements in single steps; the later jump to 7 then has to find new room.
    for (std::uint32_t n = 1; n < 4; ++n) {
        const std::uint32_t before[] = {n}, after[] = {n + 1};
        b->resize(before, after, &err);
    }
    const std::uint32_t four[] = {4}, seven[] = {7};
    // The same array serves both passes, which works only because the first failed growth leaves
    // it unchanged. Pass 0 refuses the first allocation, pass 1 the second.
    for (std::uint64_t failing = 0; failing < 2; ++failing) {
        SCOPED_TRACE(failing);
        int growErr = 0;
        {
            heap::FailureGuard guard(failing);
            b->resize(four, seven, &growErr);
        }
        EXPECT_EQ(growErr, 36);
        EXPECT_EQ(textsOf(*b), (Texts{"a", "", "", ""}));
        EXPECT_TRUE(tableIsCurrent(*b));
    }
}

TEST(StrArray, ClearGivesTheDigitZeroAndReleaseEmpties) {
    auto a = arrayOf({"a", "", "c"}, true);
    const std::uint32_t dims[] = {3};
    // Clearing writes the text 0 into each element, even the one that was empty. clearByMask, by
    // contrast, leaves selected elements empty.
    a->clear(dims);
    EXPECT_EQ(textsOf(*a), Texts(3, "0"));
    // Releasing gives up both the elements and the table; reading the text afterwards still has to
    // be possible and yields an empty one.
    a->release(dims);
    EXPECT_EQ(a->isValid(), 0);
    EXPECT_EQ(a->charTable(), nullptr);
    EXPECT_EQ(a->getString(), "");
}

TEST(StrArray, MasksActThroughTheirBooleanBuffer) {
    const std::uint32_t dims[] = {3};
    struct Case { int sense; Texts assigned; Texts cleared; };
    // With the mask 1, 0, 1, sense 0 selects elements 0 and 2 and sense 1 selects only element 1.
    // Elements not selected keep their text.
    const Case cases[] = {
        {0, {"X", "b", "X"}, {"", "b", ""}},
        {1, {"a", "X", "c"}, {"a", "", "c"}},
    };
    qTestBools mask{1, 0, 1};
    qStr x("X");
    for (const Case& c : cases) {
        auto a = arrayOf({"a", "b", "c"});
        a->assignFrom(&x, dims, &mask, c.sense);
        EXPECT_EQ(textsOf(*a), c.assigned);
        auto b = arrayOf({"a", "b", "c"});
        b->clearByMask(dims, &mask, c.sense);
        EXPECT_EQ(textsOf(*b), c.cleared);
    }
    // A scalar mask has no buffer: nothing is assigned or cleared.
    qTestNumbers scalarMask(1);
    auto a = arrayOf({"a", "b", "c"});
    a->assignFrom(&x, dims, &scalarMask, 0);
    a->clearByMask(dims, &scalarMask, 0);
    a->assignRangeFrom(0, &x, 1, &scalarMask, 0);
    EXPECT_EQ(textsOf(*a), (Texts{"a", "b", "c"}));

    // A range takes the source's elements, or only one element from a scalar;
    // the mask element of the destination index decides.
    auto src = arrayOf({"p", "q"});
    // The range would put p at index 1 and q at index 2. With sense 1 the mask 1, 0, 1 admits
    // index 1 only, so p is stored and q is dropped.
    a->assignRangeFrom(1, src.get(), 2, &mask, 1);
    EXPECT_EQ(textsOf(*a), (Texts{"a", "p", "c"}));
    // A count of 5 does not repeat the scalar: it supplies one element, for index 2.
    a->assignRangeFrom(2, &x, 5, nullptr, 0);
    EXPECT_EQ(textsOf(*a), (Texts{"a", "p", "X"}));
    // Only index 2 is left in the destination, so it takes p, and q has no place to go.
    a->assignRangeFrom(2, src.get(), 5, nullptr, 0);  // stops at the last element
    EXPECT_EQ(textsOf(*a), (Texts{"a", "p", "p"}));
}

TEST(StrArray, ConcatenationPairsElementsAndCopiesTheLongerTail) {
    const std::uint32_t three[] = {3}, one[] = {1};
    auto abc = arrayOf({"a", "b", "c"});
    auto x = arrayOf({"x"});
    qStr s("s");
    struct Case { const char* name; const qData* a; const qData* b; const std::uint32_t* dimsA;
                  const std::uint32_t* dimsB; Texts expected; };
    // A one-element array and a scalar behave differently: the array x joins only the first
    // element and the longer operand's remaining b and c are copied, while the scalar s joins each
    // element.
    const Case cases[] = {
        {"vector + shorter", abc.get(), x.get(), three, one, {"ax", "b", "c"}},
        {"shorter + vector", x.get(), abc.get(), one, three, {"xa", "b", "c"}},
        {"scalar + vector", &s, abc.get(), nullptr, three, {"sa", "sb", "sc"}},
        {"vector + scalar", abc.get(), &s, three, nullptr, {"as", "bs", "cs"}},
    };
    for (const Case& c : cases) {
        // The stale texts show that the copied tail is really written and not just left as it was.
        auto r = arrayOf({"stale", "stale", "stale"});
        r->addFrom(c.a, c.b, c.dimsA, c.dimsB);
        EXPECT_EQ(textsOf(*r), c.expected) << c.name;
    }
    abc->addInPlace(&s, three);
    EXPECT_EQ(textsOf(*abc), (Texts{"as", "bs", "cs"}));
    // The array is its own operand, so each element must be doubled from its old value: as becomes
    // asas.
    abc->addInPlace(abc.get(), three);
    EXPECT_EQ(textsOf(*abc), (Texts{"asas", "bsbs", "cscs"}));
}

TEST(StrArray, ComparisonsAndSearch) {
    auto a = arrayOf({"b", "c", "c"});
    const std::uint32_t dims[] = {3};
    qStr b("b"), c("c"), missing("d");
    // The forms without an index look at element 0, which is b here.
    EXPECT_EQ(a->isEqual(&b), 1);  // element 0
    EXPECT_EQ(a->isLess(&c), 1);
    EXPECT_EQ(a->isGreaterAt(&b, 1), 1);
    EXPECT_EQ(a->isNotEqualAt(&c, 2), 0);
    auto other = arrayOf({"a", "c", "d"});
    EXPECT_EQ(a->isGreaterOrEqualAt(other.get(), 0), 1);
    EXPECT_EQ(a->isLessOrEqualAt(other.get(), 1), 1);
    EXPECT_EQ(a->isLessAt(other.get(), 2), 1);

    EXPECT_EQ(a->indexOf(dims, &c), 1u);
    // A missing value is reported as the element count, 3, which is one past the last valid index;
    // callers must test for it before using the result.
    EXPECT_EQ(a->indexOf(dims, &missing), 3u);  // the element count
    std::uint32_t at = 99;
    a->indexOfInto(dims, &missing, &at);
    EXPECT_EQ(at, 3u);
    EXPECT_EQ(a->containsValue(&c, dims), 1);
    EXPECT_EQ(a->containsValue(&missing, dims), 0);
    EXPECT_EQ(a->indexOfMax(dims), 1u);  // the first greatest
    EXPECT_EQ(a->indexOfMin(dims), 0u);
    const std::uint32_t none[] = {0};
    // With no elements the answer is 0, which cannot be told from a hit at index 0 unless the
    // count is checked as well.
    EXPECT_EQ(a->indexOfMax(none), 0u);

    // The result starts as element 0, so it reaches c only if the search looks further. It still
    // holds c when the minimum is asked for and must then return to b.
    qStr result(a->getString());
    a->maxInto(dims, &result);
    EXPECT_EQ(result.getString(), "c");
    a->minInto(dims, &result);
    EXPECT_EQ(result.getString(), "b");

    auto empties = arrayOf({"", "", ""});
    qStr seeded("");
    empties->maxInto(dims, &seeded);
    EXPECT_EQ(seeded.getString(), "");

    EXPECT_EQ(a->isPositiveAt(0), 1);
    EXPECT_EQ(empties->isZeroAt(1), 1);
    EXPECT_EQ(empties->isNonZeroAt(1), 0);
}

TEST(StrArray, SortingIsByteWiseUpToTheFirstNul) {
    struct Case { Texts in, sorted; };
    // Capital letters come before small ones because their byte values are lower, and the byte C8
    // counts as 200, not as a negative char, so it follows z. A prefix such as ab precedes abc.
    const Case cases[] = {
        {{"b", "a", "B"}, {"B", "a", "b"}},
        {{"\xC8", "z", "A", ""}, {"", "A", "z", "\xC8"}},
        {{"abc", "ab", "a", "abd"}, {"a", "ab", "abc", "abd"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        auto a = arrayOf(c.in);
        const std::uint32_t dims[] = {static_cast<std::uint32_t>(c.in.size())};
        a->sortInPlace(dims);
        EXPECT_EQ(textsOf(*a), c.sorted);
        auto src = arrayOf(c.in);
        auto b = arrayOf(Texts(c.in.size(), "stale"));
        b->sortFrom(src.get(), dims);
        EXPECT_EQ(textsOf(*b), c.sorted);
        // Sorting into another array must copy the texts rather than move them out of the source.
        EXPECT_EQ(textsOf(*src), c.in);  // the source stays as it was
    }
    // Texts equal up to a NUL sort as equal: both orders are sorted.
    auto a = arrayOf({std::string("b\0z", 3), "c", std::string("b\0a", 3), "a"});
    const std::uint32_t four[] = {4};
    a->sortInPlace(four);
    EXPECT_EQ(a->getStringAt(0), "a");
    // Only the bytes up to and including the NUL are compared, since the text ending in z and the
    // one ending in a may come out in either order.
    EXPECT_EQ(a->getStringAt(1).substr(0, 2), std::string("b\0", 2));
    EXPECT_EQ(a->getStringAt(2).substr(0, 2), std::string("b\0", 2));
    EXPECT_EQ(a->getStringAt(3), "c");
}

TEST(StrArray, TextOperationsWorkElementWiseOverTheShortestCount) {
    const std::uint32_t three[] = {3}, two[] = {2};
    auto src = arrayOf({"abcdef", "xyz", "hello"});
    qTestNumbers starts{1, 2, 0}, counts{2, 5, 1};
    auto r = arrayOf({"stale", "stale", "stale"});
    // The last dimension list says that only two counts exist, although the buffer holds three.
    // Element 0 takes two characters from position 1, bc; element 1 asks for five from position 2
    // and gets z; element 2 lies past the shortest count and is emptied.
    r->substringFrom(src.get(), &starts, &counts, three, three, two);
    EXPECT_EQ(textsOf(*r), (Texts{"bc", "z", ""}));  // the third has no count

    auto ins = arrayOf({"ab", "cd", "ef"});
    auto what = arrayOf({"1", "2", "3"});
    qTestNumbers at{0, 9, 1};
    ins->insertText(&at, what.get(), three, three, three);
    // The position 9 lies beyond cd and is clamped to its end, giving cd2.
    EXPECT_EQ(textsOf(*ins), (Texts{"1ab", "cd2", "e3f"}));

    auto del = arrayOf({"abc", "abc", "abc"});
    qTestNumbers from(1);
    // The start is a scalar with no dimensions and serves each element, but there are only two
    // counts. The third text is therefore left whole, where substringFrom empties such an element.
    del->deleteText(&from, &counts, three, nullptr, two);
    EXPECT_EQ(textsOf(*del), (Texts{"a", "a", "abc"}));

    auto len = arrayOf({"ab", "abcdef", "x"});
    qTestNumbers lengths{4, 2};
    len->setTextLength(&lengths, three, two);
    // The first text is padded to four characters, the second cut to two, and the third has no
    // length and stays x.
    EXPECT_EQ(textsOf(*len), (Texts{"ab  ", "ab", "x"}));

    auto up = arrayOf({"", "", ""});
    up->toUpperFrom(src.get(), three);
    EXPECT_EQ(textsOf(*up), (Texts{"ABCDEF", "XYZ", "HELLO"}));
    // Source and destination are the same array here, so the change of case has to work in place.
    up->toLowerFrom(up.get(), three);
    EXPECT_EQ(textsOf(*up), textsOf(*src));
}

TEST(StrArray, WordsOfAGivenText) {
    const std::uint32_t four[] = {4};
    auto a = arrayOf({"w", "x", "y", "z"});
    a->parseText(four, "  one two  ");
    // When the words run out, the remaining elements are emptied; when there are too many, as in
    // the next call, the surplus words are ignored.
    EXPECT_EQ(textsOf(*a), (Texts{"one", "two", "", ""}));
    a->parseText(four, "a b c d e f");
    EXPECT_EQ(textsOf(*a), (Texts{"a", "b", "c", "d"}));
    // The argument refers to element 2, whose text c is itself about to be overwritten. It has to
    // be read or saved before that element is emptied.
    a->parseText(four, a->getStringAt(2));  // the text may be an element
    EXPECT_EQ(textsOf(*a), (Texts{"c", "", "", ""}));

    auto b = arrayOf({"k1", "k2", "k3", "k4"});
    qStr text(" p q  ");
    std::uint32_t offset = 0;
    // Unlike parseText, this leaves elements without a word untouched, so k3 and k4 remain. The
    // offset still moves over the trailing blanks to 6, the length of the text, and the second
    // call then changes nothing.
    b->parseTextAt(four, &text, &offset);
    EXPECT_EQ(textsOf(*b), (Texts{"p", "q", "k3", "k4"}));  // stops when the words run out
    EXPECT_EQ(offset, 6u);
    b->parseTextAt(four, &text, &offset);
    EXPECT_EQ(textsOf(*b), (Texts{"p", "q", "k3", "k4"}));
}

TEST(StrArray, FormattedText) {
    const std::uint32_t dims[] = {2};
    auto a = arrayOf({"ab", "abcdef"});
    struct Case { int width; const char* expected; };
    // Width 0 puts one blank after each element, the last included. With a positive width only the
    // padding separates them: at 3, ab gains one blank while abcdef is neither cut nor followed by
    // one.
    for (const Case& c : {Case{0, "ab abcdef "}, Case{3, "ab abcdef"}, Case{5, "ab   abcdef"}}) {
        std::ostringstream out;
        a->formatToStream(dims, out, &c.width, nullptr);
        EXPECT_EQ(out.str(), c.expected) << c.width;
    }
    qStr into(">");
    a->formatIntoText(dims, &into, 4, 9, 0, nullptr);  // the width plays no part
    EXPECT_EQ(into.getString(), ">ab abcdef ");
}

TEST(StrArray, RunTimeInputFillsEachElementInTurn) {
    const std::uint32_t three[] = {3};
    qTextInput words("one\n  two three\nfour");
    auto a = arrayOf({"", "", ""});
    a->readFromInput(three, &words);
    EXPECT_EQ(textsOf(*a), (Texts{"one", "two", "three"}));
    // Replaces only element 1 and goes on where the array read stopped, with the word on the next
    // line.
    a->readElementFromInput(1, &words);
    EXPECT_EQ(textsOf(*a), (Texts{"one", "four", "three"}));

    qTextInput lines("first line\n\nthird line");
    a->readStringFromInput(three, &lines);
    // Line reads take the empty line as an empty element, whereas word reads skip line ends.
    EXPECT_EQ(textsOf(*a), (Texts{"first line", "", "third line"}));
}

TEST(StrArray, TextDataFileElementsEndOnlyAtABlank) {
    ScratchFolder folder;
    folder.write("w.txt", "ab\ncd ef\r\n  gh");
    qDataFile file("w.txt", false);
    file.setDirectory(folder.text());
    file.open();
    const std::uint32_t three[] = {3};
    auto a = arrayOf({"", "", ""});
    a->readFromFile(three, &file);
    // A line feed does not end an element here, so ab and cd stay joined by one, unlike a single
    // text, whose word ends at any white space. The CR before the second line feed is dropped, and
    // the extra blanks before gh are skipped.
    EXPECT_EQ(textsOf(*a), (Texts{"ab\ncd", "ef\n", "gh"}));
}

TEST(StrArray, DataFileRoundTripsInTextAndBinaryForm) {
    ScratchFolder folder;
    const std::uint32_t three[] = {3};
    auto a = arrayOf({"alpha", "beta\n", "gamma"});
    {
        qDataFile text("t.txt", false);
        text.setDirectory(folder.text());
        text.clear();
        a->writeToFile(three, &text, 0, nullptr);
        a->writeElementToFile(0, &text, 7, nullptr);
    }
    // Each element is followed by one blank at width 0, including beta after its line end, so the
    // next line begins with a blank. The last alpha is padded from five characters to seven.
    EXPECT_EQ(folder.bytes("t.txt"), "alpha beta\r\n gamma alpha  ");
    {
        qDataFile text("t.txt", false);
        text.setDirectory(folder.text());
        text.open();
        auto lines = arrayOf({"", "", ""});
        lines->readLineFromFile(three, &text);
        // The file holds only two lines, so the third element is filled with an empty text.
        EXPECT_EQ(textsOf(*lines), (Texts{"alpha beta", " gamma alpha  ", ""}));
    }
    {
        qDataFile binary("b.bin", true);
        binary.setDirectory(folder.text());
        binary.clear();
        a->writeToFile(three, &binary, 9, nullptr);
    }
    // Binary form writes the bare bytes: the width 9 adds no padding and the line feed stays a
    // single byte.
    EXPECT_EQ(folder.bytes("b.bin"), "alphabeta\ngamma");
    qDataFile binary("b.bin", true);
    binary.setDirectory(folder.text());
    binary.open();
    // The old texts set the record lengths to 5, 4 and 5; their characters show which bytes a read
    // leaves alone.
    auto records = arrayOf({"12345", "1234", "12345"});
    records->readFromFile(three, &binary);
    // The third record meets the line feed at once, so only its first byte becomes a NUL and 2345
    // stays behind it.
    EXPECT_EQ(textsOf(*records), (Texts{"alpha", std::string("beta"), std::string("\0" "2345", 5)}));
    EXPECT_EQ(binary.stream().get(), '\n');  // a record stops before a line feed
    // The get() above took the line feed out of the way; otherwise this read would stop before its
    // first byte again.
    records->readElementFromFile(2, &binary);
    EXPECT_EQ(records->getStringAt(2), "gamma");
}

TEST(StrArray, StorageFormsRoundTrip) {
    const std::uint32_t dims[] = {3};
    auto a = arrayOf({"", "one", std::string(300, 'x')});
    // Each element is counted as its length plus five bytes, while on the tape it takes its length
    // plus three: 3, 6 and 303 for lengths 0, 3 and 300.
    EXPECT_EQ(a->byteSize(dims), (0u + 5u) + (3u + 5u) + (300u + 5u));
    qTape tape(0);
    a->writeToTape(dims, tape);
    EXPECT_EQ(tape.position(), 3u + 6u + 303u);
    qTape reader(tape.buffer(), tape.position());
    // The destination has a table, so reading from the tape has to renew its entries, also for the
    // 300-character text that outgrows its old room.
    auto back = arrayOf({"s", "s", "s"}, true);
    back->readFromTape(dims, reader);
    EXPECT_EQ(textsOf(*back), textsOf(*a));
    EXPECT_TRUE(tableIsCurrent(*back));

    ScratchFolder folder;
    const std::string path = (folder / "a.bin").string();
    {
        qFileStream out(path.c_str(), 'w');
        EXPECT_EQ(a->writeToFileStream(dims, out), 1);
        out.close();
    }
    qFileStream in(path.c_str(), 'r');
    auto read = arrayOf({"", "", ""});
    EXPECT_EQ(read->readFromFileStream(dims, in), 1);
    EXPECT_EQ(textsOf(*read), textsOf(*a));
    // The three elements have used up the file, so a further read must report 0 rather than
    // success.
    EXPECT_EQ(read->readFromFileStream(dims, in), 0);
}

TEST(StrArray, OutsideWritesAreTakenUpBySyncLength) {
    const std::uint32_t dims[] = {2};
    auto a = arrayOf({"hello", "keep"}, true);
    // The string still counts five characters after this write; only syncLength brings its length
    // down to the two before the NUL.
    std::memcpy(a->charTable()[0], "hi", 3);  // "hi" and its NUL
    a->syncLength(dims);
    EXPECT_EQ(textsOf(*a), (Texts{"hi", "keep"}));
    EXPECT_TRUE(tableIsCurrent(*a));

    // The leaf table of a nested array reaches the same characters.
    double* leaves[2] = {};
    std::uint32_t index = 0;
    // The index says where the next entry goes and is moved on by one for each element, from 0 to
    // 2.
    a->collectLeafBuffers(dims, leaves, nullptr, &index);
    EXPECT_EQ(index, 2u);
    // The leaf table is typed as double pointers, so the entry must be cast back before its
    // address is compared with the character table.
    EXPECT_EQ(reinterpret_cast<char*>(leaves[1]), a->charTable()[1]);
}
