// The from-source operations write their whole result. The interpreter
// hands them recycled temporaries (a pooled scalar holds the value of its
// last use), so every operation must leave in a result that held other
// values exactly what it leaves in a new, zero-filled one, and the same
// error word. One table of operations and arguments that take the branches
// where a result was once left unwritten: soft errors, NaN and infinite
// arguments, shorter operands, failing tables and user functions, reserved
// orders, sources without an imaginary part. Where a fresh result would
// hide a wrong answer (both left at 0), the case gives the result it must be.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime/crandom.h"
#include "tests/values/support/table_evaluator.h"
#include "tests/values/var/var_support.h"
#include "values/typecodes.h"
#include "values/value/qdata.h"
#include "values/var/var.h"

namespace {

using vartest::complexScalar;
using vartest::Dims;
using vartest::real;
using Record = vartest::VarPtr;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A zero-filled record of the type and shape, as the interpreter makes one.
Record make(int type, const Dims& dims) {
    Record r = vartest::make(type, dims);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns a record.
    EXPECT_NE(r->value, nullptr);
    return r;
}

// Every element of a value given something no operation below computes, as
// a recycled temporary holds what its last use left.
void soil(qData* v, int type, const std::uint32_t* dims, int dimCount) {
    // Both parts are nonzero and differ from each other, so a part left unwritten shows against
    // the zeros of a new result, and so does a real part copied into the imaginary one.
    const double re = 7.25, im = -3.5;
    // The stale boolean has to be true: a new result holds false, so a forgotten false would go
    // unnoticed over a stale false.
    const char yes = 1;
    if (dimCount == 0) {
        if (type == kTypeString) v->setString("stale");
        if (type == kTypeBool) v->setBool(&yes);
        if (type == kTypeReal || type == kTypeComplex) v->setReal(re);
        if (type == kTypeComplex) v->setImag(im);
        return;
    }
    for (std::uint32_t i = 0; i < dims[0]; ++i) {
        if (dimCount > 1) {
            // An array of several dimensions is nested: each element is a value with one dimension
            // less, so the dimension list moves on by one as the count drops. A 2 by 3 matrix is
            // soiled as two vectors of 3.
            soil(v->getElementAt(i), type, dims + 1, dimCount - 1);
            continue;
        }
        if (type == kTypeString) v->setStringAt(i, "stale");
        if (type == kTypeBool) v->setBoolAt(i, &yes);
        if (type == kTypeReal || type == kTypeComplex) v->setRealAt(i, &re);
        if (type == kTypeComplex) v->setImagAt(i, &im);
    }
}

// Turns a number into text so that results can be compared as strings. A NaN then equals a NaN,
// which the == operator would deny, and 0 differs from -0.0, which == would call equal.
std::string bits(long double x) {
    char text[40];
    // The hexadecimal form loses no bit of a double, so a difference in the last place shows. The
    // cast drops what a long double holds beyond that. The longest text, such as
    // -0x1.fffffffffffffp+1023 with its blank, takes 25 characters and fits the buffer.
    std::snprintf(text, sizeof text, "%a ", static_cast<double>(x));
    return text;
}

// The elements of a value, each part exactly.
std::string contents(const qData* v, int type, const std::uint32_t* dims, int dimCount) {
    // A nested row that does not exist becomes text as well, so a result that lacks a row fails
    // the comparison with a readable message instead of crashing in the recursion.
    if (!v) return "(none) ";
    if (dimCount == 0) {
        // The quotes keep an empty text visible and show leading or trailing blanks in a failure
        // message.
        if (type == kTypeString) return "'" + std::string(v->getString()) + "' ";
        if (type == kTypeBool) return std::to_string(v->getBool()) + " ";
        // The imaginary part is read for complex results only. It is half of what a from-source
        // operation can forget, above all when its source is real.
        return bits(v->getReal()) + (type == kTypeComplex ? bits(v->getImag()) : "");
    }
    // Brackets mark the nesting, so the same numbers in another shape read differently: a 2 by 1
    // matrix gives two bracketed rows inside an outer pair, a vector of 2 just one pair.
    std::string s = "[";
    for (std::uint32_t i = 0; i < dims[0]; ++i) {
        if (dimCount > 1) {
            s += contents(v->getElementAt(i), type, dims + 1, dimCount - 1);
        } else if (type == kTypeString) {
            s += "'" + std::string(v->getStringAt(i)) + "' ";
        } else if (type == kTypeBool) {
            s += std::to_string(v->getBoolAt(i)) + " ";
        } else {
            s += bits(v->getRealAt(i));
            if (type == kTypeComplex) s += bits(v->getImagAt(i));
        }
    }
    return s + "] ";
}

// Operands: scalars and flat or nested arrays of the given elements (row
// by row); complex ones from (re, im) pairs.
Record text(const char* s) {
    Record r = make(kTypeString, {});
    r->value->setString(s);
    return r;
}
// Takes one or two dimensions, not none, since the last one is read as the column count. The lists
// must hold rows times columns numbers; im may be left empty and must be for a real array.
Record array(int type, const Dims& dims, const std::vector<double>& re, const std::vector<double>& im = {}) {
    Record r = make(type, dims);
    // k runs on over the row ends while j starts again. In a 2 by 3 matrix the element at row 1,
    // column 0 therefore takes number 3 of the list.
    std::size_t k = 0;
    const std::uint32_t rows = dims.size() > 1 ? dims[0] : 1;
    const std::uint32_t columns = dims.back();
    for (std::uint32_t i = 0; i < rows; ++i) {
        qData* row = dims.size() > 1 ? r->value->getElementAt(i) : r->value;
        for (std::uint32_t j = 0; j < columns; ++j, ++k) {
            if (type == kTypeBool) {
                // The setters take the address of an element, so the number first has to become a
                // char that can be pointed to; any nonzero number counts as true.
                const char b = re[k] != 0;
                row->setBoolAt(j, &b);
                continue;
            }
            row->setRealAt(j, &re[k]);
            if (!im.empty()) row->setImagAt(j, &im[k]);
        }
    }
    return r;
}
// A vector of texts, or with `rows` a matrix of them, row by row.
Record texts(std::initializer_list<const char*> items, std::uint32_t rows = 0) {
    // The number of texts must be a multiple of rows, because the column count is a whole-number
    // division. Four texts in 2 rows make 2 columns, and text 3 lands in row 1, column 1.
    const auto n = static_cast<std::uint32_t>(items.size());
    Record r = make(kTypeString, rows ? Dims{rows, n / rows} : Dims{n});
    std::uint32_t i = 0;
    for (const char* s : items) {
        qData* row = rows ? r->value->getElementAt(i / (n / rows)) : r->value;
        row->setStringAt(rows ? i % (n / rows) : i, s);
        ++i;
    }
    return r;
}

// One line of the table. The operands are captured inside op, which runs twice, once on a new
// result and once on a soiled one. It must therefore leave its operands as they were, or the
// second run would answer a different question.
struct Case {
    std::string what;
    int type;   // of the result
    Dims dims;  // of the result
    std::function<void(qData* result, const std::uint32_t* dims, int* err)> op;
    // The result's contents where the case knows them; empty: compared only.
    std::string known = {};
};

using Unary = void (qData::*)(const qData*, const std::uint32_t*);
using Binary = void (qData::*)(const qData*, const qData*, const std::uint32_t*, const std::uint32_t*);

// The name labels failures, and for the one-operand operations it also decides which cases are
// made, as cases() compares it with fixed strings. Renaming an entry there can change what is
// tested.
template <class Op>
struct Named {
    const char* name;
    Op op;
};

// op(a, b) into the result, a null dimension list marking a scalar operand.
auto binary(Binary op, const qVar* a, const qVar* b) {
    // The records are captured as pointers, so they must outlive the table; callers pass them
    // through hold. The result's own dimensions are ignored, because each operand brings its list
    // and may be shorter than the result.
    return [op, a, b](qData* t, const std::uint32_t*, int*) {
        (t->*op)(a->value, b->value, a->dimCount ? a->dims : nullptr, b->dimCount ? b->dims : nullptr);
    };
}

// The element functions, the sign family and the magnitudes.
const Named<Unary> unaryOps[] = {
    {"abs", &qData::absFrom},       {"absSquared", &qData::absSquaredFrom}, {"arg", &qData::argFrom},
    {"conjugate", &qData::conjugateFrom}, {"sign", &qData::signFrom}, {"negate", &qData::negateFrom},
    {"imagPart", &qData::imagPartFrom}, {"sqrt", &qData::sqrtFrom},  {"ln", &qData::lnFrom},
    {"log10", &qData::log10From},   {"sin", &qData::sinFrom},       {"cos", &qData::cosFrom},
    {"tan", &qData::tanFrom},       {"cot", &qData::cotFrom},       {"sec", &qData::secFrom},
    {"csc", &qData::cscFrom},       {"asin", &qData::asinFrom},     {"acos", &qData::acosFrom},
    {"atan", &qData::atanFrom},     {"acot", &qData::acotFrom},     {"sinh", &qData::sinhFrom},
    {"cosh", &qData::coshFrom},     {"tanh", &qData::tanhFrom},     {"coth", &qData::cothFrom},
    {"sech", &qData::sechFrom},     {"csch", &qData::cschFrom},     {"asinh", &qData::asinhFrom},
    {"acosh", &qData::acoshFrom},   {"atanh", &qData::atanhFrom},   {"acoth", &qData::acothFrom},
    {"exp", &qData::expFrom},       {"erf", &qData::erfFrom},       {"gamma", &qData::gammaFrom},
    {"lnGamma", &qData::lnGammaFrom}, {"swapHalves", &qData::swapHalvesFrom}, {"random", &qData::randomFrom},
    {"sort", &qData::sortFrom},
};

// Arithmetic, comparison and logic have tables of their own because they need different types:
// numbers give numbers, numbers or texts give booleans, and booleans give booleans.
const Named<Binary> arithmeticOps[] = {
    {"add", &qData::addFrom},       {"subtract", &qData::subtractFrom}, {"multiply", &qData::multiplyFrom},
    {"divide", &qData::divideFrom}, {"mod", &qData::modFrom},           {"power", &qData::powerFrom},
    {"atan2", &qData::atan2From},
};

const Named<Binary> comparisonOps[] = {
    {"greater", &qData::greaterFrom}, {"greaterOrEqual", &qData::greaterOrEqualFrom}, {"less", &qData::lessFrom},
    {"lessOrEqual", &qData::lessOrEqualFrom}, {"equal", &qData::equalFrom}, {"notEqual", &qData::notEqualFrom},
};

const Named<Binary> logicOps[] = {{"and", &qData::andFrom}, {"or", &qData::orFrom}, {"xor", &qData::xorFrom}};

// The arguments that reach the rarely written branches, with a few plain ones.
const double awkward[] = {-inf, inf, nan, -2, -0.0, 0, 0.5, 3, 200};

// Builds the table without running any operation. The stored functions are called after this one
// has returned, so they capture numbers and pointers by value, and whatever they point to has to
// be static or kept.
std::vector<Case> cases() {
    std::vector<Case> all;
    auto add = [&](std::string what, int type, Dims dims, auto op) { all.push_back({std::move(what), type, std::move(dims), op}); };
    // Operands live as long as the table runs.
    static std::vector<Record> keep;
    // Keeps the record and hands out a plain pointer to it. When the vector grows, the owning
    // handles move but the records stay where they are, so pointers given out earlier remain
    // valid.
    auto hold = [](Record r) {
        keep.push_back(std::move(r));
        return keep.back().get();
    };

    // One-operand operations: each awkward number as a real and as a
    // complex scalar, and in flat and nested arrays of both kinds.
    for (const Named<Unary>& f : unaryOps) {
        for (double x : awkward) {
            // std::to_string writes the sign of a negative zero, so the cases for -0.0 and 0 carry
            // different labels.
            const std::string at = std::string(f.name) + "(" + std::to_string(x) + ")";
            const qVar* r = hold(real(x));
            // The test x == 0 holds for -0.0 too, so both zeros give a complex number at the
            // origin, where logarithms and reciprocals have their singular point. The other
            // arguments lie off the real axis.
            const qVar* z = hold(complexScalar(x, x == 0 ? 0 : -1.5));
            // The plain 1 stands between two awkward elements, so a loop that stops early or
            // carries something over from one element to the next leaves its mark in a later one.
            const qVar* rv = hold(array(kTypeReal, {3}, {x, 1, -x}));
            // As pairs these are (x, 0), (0, x) and (-x, 2): the awkward number comes once on the
            // real axis, once as an imaginary part and once beside an ordinary one.
            const qVar* zv = hold(array(kTypeComplex, {3}, {x, 0, -x}, {0, x, 2}));
            const qVar* rm = hold(array(kTypeReal, {2, 2}, {x, 1, 0, -x}));
            const qVar* zm = hold(array(kTypeComplex, {2, 2}, {x, 1, 0, -x}, {0, 0, x, 1}));
            const std::string name = f.name;
            // These four give a real number for a complex source as well. Their complex sources
            // are therefore paired with real results, and they get no case with a real source and
            // a complex result.
            const bool realResult = name == "abs" || name == "absSquared" || name == "arg" || name == "imagPart";
            // What the interpreter never asks: the halves and the order of a
            // scalar (it copies one), the order of a matrix or of complex
            // numbers, the error function of a complex number.
            const bool scalars = name != "swapHalves" && name != "sort";
            const bool matrices = name != "sort";
            const bool complexResults = name != "sort" && name != "erf";
            const Unary op = f.op;
            auto run = [op](const qVar* src) {
                return [op, src](qData* t, const std::uint32_t* dims, int*) {
                    // The random operation draws from a shared generator. Seeding before each call
                    // gives the new and the soiled result the same numbers; otherwise the second
                    // run would continue the sequence and differ for no fault of its own.
                    crandom::seed(1);
                    (t->*op)(src->value, src->dimCount ? dims : nullptr);
                };
            };
            const int fromComplex = realResult ? kTypeReal : kTypeComplex;
            if (scalars) add(at + " real", kTypeReal, {}, run(r));
            add(at + " real vector", kTypeReal, {3}, run(rv));
            if (matrices) add(at + " real matrix", kTypeReal, {2, 2}, run(rm));
            // Leaves out sort and erf, which are run on real sources only.
            if (!complexResults && !realResult) continue;
            if (scalars) add(at + " complex", fromComplex, {}, run(z));
            add(at + " complex vector", fromComplex, {3}, run(zv));
            if (matrices) add(at + " complex matrix", fromComplex, {2, 2}, run(zm));
            // A real source into a complex result (a real argument outside
            // the real domain).
            if (!realResult) {
                // A real source has no imaginary part to copy, so the operation has to write one
                // of its own. If it does not, the stale -3.5 stays in the result.
                if (scalars) add(at + " real into complex", kTypeComplex, {}, run(r));
                add(at + " real vector into complex", kTypeComplex, {3}, run(rv));
            }
        }
    }

    // A copy of a scalar (sorting one, the real part of a complex one).
    for (double x : awkward) {
        const qVar* z = hold(complexScalar(x, 2));
        add("copy of " + std::to_string(x), kTypeReal, {}, [z](qData* t, const std::uint32_t*, int*) { t->assignFrom(z->value, nullptr, nullptr, 0); });
        // The same source as above, but now the imaginary part 2 has to arrive as well and replace
        // the stale one.
        add("complex copy of " + std::to_string(x), kTypeComplex, {}, [z](qData* t, const std::uint32_t*, int*) { t->assignFrom(z->value, nullptr, nullptr, 0); });
    }

    // The factorial's errors 1 and 4, NaN and the integers it computes.
    for (double x : {-inf, inf, nan, -3.0, -0.5, 0.0, 5.0, 170.0, 171.0, 200.0}) {
        // The limit of a double lies between 170 and 171: 170! is about 7.26e306, while 171! is
        // about 1.24e309 and exceeds the largest double, about 1.8e308. The negative numbers
        // include an integer and a fraction.
        const std::string at = "factorial(" + std::to_string(x) + ")";
        const qVar* r = hold(real(x));
        const qVar* z = hold(complexScalar(x, 0));
        // A valid 4 sits between two copies of x. If the first one is an error, whatever the
        // operation does with the remaining elements must not depend on what the result held
        // before.
        const qVar* rv = hold(array(kTypeReal, {3}, {x, 4, x}));
        // The last element has the imaginary part 1, so an argument off the real axis follows two
        // that lie on it.
        const qVar* zv = hold(array(kTypeComplex, {3}, {x, 4, x}, {0, 0, 1}));
        const qVar* rm = hold(array(kTypeReal, {2, 2}, {x, 4, 3, x}));
        auto fact = [](const qVar* src) {
            return [src](qData* t, const std::uint32_t* dims, int* err) { t->factorialFrom(src->value, src->dimCount ? dims : nullptr, err); };
        };
        add(at + " real", kTypeReal, {}, fact(r));
        add(at + " complex", kTypeComplex, {}, fact(z));
        add(at + " real vector", kTypeReal, {3}, fact(rv));
        add(at + " complex vector", kTypeComplex, {3}, fact(zv));
        add(at + " real vector into complex", kTypeComplex, {3}, fact(rv));
        add(at + " real matrix", kTypeReal, {2, 2}, fact(rm));
    }

    // Rounding to a step, the Bessel orders and the two reserved ones.
    for (double x : {-inf, nan, -2.5, 0.0, 2.5}) {
        const std::string at = "(" + std::to_string(x) + ")";
        const qVar* r = hold(real(x));
        const qVar* z = hold(complexScalar(x, 1.5));
        const qVar* rv = hold(array(kTypeReal, {2}, {x, 1}));
        // A step of 0 is the degenerate one, as it has no multiple but 0 itself; 0.1 has no exact
        // binary form, and 1 is the plain case.
        for (double step : {1.0, 0.1, 0.0}) {
            add("round" + at + " step " + std::to_string(step), kTypeReal, {},
                [r, step](qData* t, const std::uint32_t*, int*) { t->roundFrom(r->value, nullptr, step); });
            add("trunc" + at + " complex step " + std::to_string(step), kTypeComplex, {},
                [z, step](qData* t, const std::uint32_t*, int*) { t->truncFrom(z->value, nullptr, step); });
        }
        for (int order : {0, 1, 3}) {
            const std::string o = " order " + std::to_string(order);
            add("besselJ" + at + o, kTypeReal, {}, [r, order](qData* t, const std::uint32_t*, int*) { t->besselJFrom(order, r->value, nullptr); });
            // The function of the second kind goes to minus infinity at 0 and has no real value
            // for negative arguments, so 0, -2.5 and -inf all reach its special branches, while
            // 2.5 is ordinary.
            add("besselY" + at + o, kTypeReal, {}, [r, order](qData* t, const std::uint32_t*, int*) { t->besselYFrom(order, r->value, nullptr); });
            add("reservedA" + at + o, kTypeReal, {}, [r, order](qData* t, const std::uint32_t*, int*) { t->reservedOrderFnAFrom(order, r->value, nullptr); });
            add("reservedB" + at + o, kTypeReal, {}, [r, order](qData* t, const std::uint32_t*, int*) { t->reservedOrderFnBFrom(order, r->value, nullptr); });
            add("reservedA" + at + o + " vector", kTypeReal, {2},
                [rv, order](qData* t, const std::uint32_t* d, int*) { t->reservedOrderFnAFrom(order, rv->value, d); });
            add("reservedB" + at + o + " matrix", kTypeReal, {1, 2},
                [rv, order](qData* t, const std::uint32_t* d, int*) { t->reservedOrderFnBFrom(order, rv->value, d); });
        }
    }

    // Two operands: scalars with NaN and infinities, and arrays one shorter
    // than the other either way (the missing elements count as zero).
    for (const Named<Binary>& f : arithmeticOps) {
        auto both = [op = f.op](const qVar* a, const qVar* b) { return binary(op, a, b); };
        for (double x : {-inf, nan, 0.0, 2.0}) {
            // Crossed with the list above, this contains the undefined combinations -inf + inf, 0
            // * inf and 0 / 0, and also 2 / -0.0, where the sign of the zero decides the sign of
            // the infinity.
            for (double y : {inf, nan, 0.0, -0.0, 3.0}) {
                const std::string at = std::string(f.name) + "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                add(at + " real", kTypeReal, {}, both(hold(real(x)), hold(real(y))));
                add(at + " complex", kTypeComplex, {}, both(hold(complexScalar(x, 1)), hold(complexScalar(y, 0))));
                // Two real operands leave the imaginary part to the operation, which has to write
                // it although neither operand supplies one.
                add(at + " real into complex", kTypeComplex, {}, both(hold(real(x)), hold(real(y))));
            }
        }
        // With missing elements as zero, adding this to long3 means 0 + 4, -2 + 0 and 0 + -8.
        // Dividing long3 by it ends in -8 / 0, a division that appears in neither list.
        const qVar* short2 = hold(array(kTypeReal, {2}, {0, -2}));
        const qVar* long3 = hold(array(kTypeReal, {3}, {4, 0, -8}));
        const qVar* shortZ = hold(array(kTypeComplex, {2}, {0, -2}, {1, 0}));
        const qVar* longZ = hold(array(kTypeComplex, {3}, {4, 0, -8}, {0, 0, 2}));
        const qVar* s = hold(real(0));
        // The small matrix is short both ways: against longM its one row lacks a column, and the
        // second row is missing altogether. Each gap can leave a different part of the result
        // unwritten.
        const qVar* shortM = hold(array(kTypeReal, {1, 2}, {0, -2}));
        const qVar* longM = hold(array(kTypeReal, {2, 3}, {4, 0, -8, 1, 2, 0}));
        const std::string n = f.name;
        add(n + " short by long", kTypeReal, {3}, both(short2, long3));
        add(n + " long by short", kTypeReal, {3}, both(long3, short2));
        add(n + " complex short by long", kTypeComplex, {3}, both(shortZ, longZ));
        add(n + " complex long by short", kTypeComplex, {3}, both(longZ, shortZ));
        add(n + " real short by complex long", kTypeComplex, {3}, both(short2, longZ));
        add(n + " complex long by real short", kTypeComplex, {3}, both(longZ, short2));
        add(n + " zero by long", kTypeReal, {3}, both(s, long3));
        add(n + " long by zero", kTypeReal, {3}, both(long3, s));
        add(n + " complex long by zero", kTypeComplex, {3}, both(longZ, s));
        add(n + " short by long matrix", kTypeReal, {2, 3}, both(shortM, longM));
        add(n + " long by short matrix", kTypeReal, {2, 3}, both(longM, shortM));
    }

    // The rows and elements a shorter divisor lacks.
    for (const qVar* src : {hold(array(kTypeReal, {3}, {1, 0, -inf})), hold(real(2)), hold(array(kTypeComplex, {3}, {1, 0, nan}, {1, 1, 1}))}) {
        const std::string n = "divideByZero of " + std::to_string(src->dimCount) + " dimensions, type " + std::to_string(src->type);
        // The dimensions passed are those of the result, for the scalar source too: one number has
        // to account for all three elements.
        add(n, kTypeReal, {3}, [src](qData* t, const std::uint32_t* d, int*) { t->divideByZeroFrom(src->value, d); });
        add(n + " into complex", kTypeComplex, {3}, [src](qData* t, const std::uint32_t* d, int*) { t->divideByZeroFrom(src->value, d); });
    }

    // Comparisons and logic: shorter operands and NaN.
    for (const Named<Binary>& f : comparisonOps) {
        auto both = [op = f.op](const qVar* a, const qVar* b) { return binary(op, a, b); };
        const std::string n = f.name;
        add(n + " NaN", kTypeBool, {}, both(hold(real(nan)), hold(real(1))));
        // The three positions differ in kind: NaN against 0, two equal numbers, and a 0 with no
        // partner. The next case swaps the roles, so that the left operand is the longer one.
        add(n + " short by long", kTypeBool, {3}, both(hold(array(kTypeReal, {2}, {nan, -1})), hold(array(kTypeReal, {3}, {0, -1, 0}))));
        add(n + " long by short", kTypeBool, {3}, both(hold(array(kTypeReal, {3}, {0, -1, 2})), hold(array(kTypeReal, {2}, {nan, -1}))));
        // The second text has no partner, so this reaches the end of a shorter operand for texts
        // as the cases above do for numbers.
        add(n + " texts", kTypeBool, {2}, both(hold(texts({"a", "b"})), hold(texts({"b"}))));
        add(n + " matrices", kTypeBool, {2, 2},
            both(hold(array(kTypeReal, {1, 2}, {1, 2})), hold(array(kTypeReal, {2, 2}, {1, 0, -1, 0}))));
    }
    for (const Named<Binary>& f : logicOps) {
        auto both = [op = f.op](const qVar* a, const qVar* b) { return binary(op, a, b); };
        const std::string n = f.name;
        // A new record is zero-filled and therefore already false, so nothing has to be set.
        const qVar* no = hold(make(kTypeBool, {}));
        const qVar* shortB = hold(array(kTypeBool, {2}, {1, 0}));
        const qVar* longB = hold(array(kTypeBool, {3}, {1, 1, 1}));
        add(n + " false scalars", kTypeBool, {}, both(no, no));
        add(n + " false scalar by array", kTypeBool, {3}, both(no, longB));
        add(n + " short by long", kTypeBool, {3}, both(shortB, longB));
        add(n + " long by short", kTypeBool, {3}, both(longB, shortB));
        add(n + " matrices", kTypeBool, {2, 2}, both(hold(array(kTypeBool, {1, 2}, {1, 0})), hold(array(kTypeBool, {2, 2}, {1, 1, 0, 1}))));
    }

    // Interpolation in tables that are not monotonic or hold NaN, at NaN and
    // infinite points.
    static const double xsGood[] = {0, 1, 2}, ysGood[] = {0, 10, 40};
    // Static because the cases keep bare pointers to these numbers and use them after this
    // function has returned.
    static const double xsBad[] = {0, 2, 1}, xsNaN[] = {0, nan, 2};
    struct Table {
        const char* name;
        const double* xs;
    } tables[] = {{"good", xsGood}, {"unordered", xsBad}, {"NaN", xsNaN}};
    for (const Table& tb : tables) {
        for (double x : {-inf, nan, 0.5}) {
            const std::string at = std::string(" in ") + tb.name + " table at " + std::to_string(x);
            // The table entry is a local variable, so the stored function takes this copy of the
            // pointer and not a reference to the entry.
            const double* xs = tb.xs;
            const qVar* r = hold(real(x));
            const qVar* z = hold(complexScalar(x, 1.5));
            // The second point is ordinary and follows the awkward one. In the good table 1.5 lies
            // halfway between 1 and 2, where the linear answer is 10 + 0.5 * 30 = 25.
            const qVar* rv = hold(array(kTypeReal, {2}, {x, 1.5}));
            const qVar* zv = hold(array(kTypeComplex, {2}, {x, 1.5}, {0.5, 0}));
            const qVar* rm = hold(array(kTypeReal, {1, 2}, {x, 1.5}));
            for (bool spline : {false, true}) {
                const std::string n = spline ? "spline" : "linear";
                auto interpolate = [xs, spline](const qVar* src) {
                    return [xs, spline, src](qData* t, const std::uint32_t* d, int* err) {
                        // A null list marks a scalar point. The result of such a case has an empty
                        // dimension list, which must not be passed on as if it described an array.
                        const std::uint32_t* dims = src->dimCount ? d : nullptr;
                        if (spline)
                            t->interpolateSplineFrom(ysGood, xs, 3, src->value, dims, err);
                        else
                            t->interpolateLinearFrom(ysGood, xs, 3, src->value, dims, err);
                    };
                };
                add(n + at + " real", kTypeReal, {}, interpolate(r));
                add(n + at + " complex", kTypeComplex, {}, interpolate(z));
                add(n + at + " real vector", kTypeReal, {2}, interpolate(rv));
                add(n + at + " complex vector", kTypeComplex, {2}, interpolate(zv));
                add(n + at + " real matrix", kTypeReal, {1, 2}, interpolate(rm));
            }
        }
    }

    // Polynomials, sampled integrals, derivatives and zero crossings, with
    // NaN among the samples.
    {
        // The NaN is the middle coefficient, so it is neither the constant nor the leading one,
        // whichever end the list starts from.
        const qVar* c = hold(array(kTypeReal, {3}, {1, nan, 2}));
        const qVar* rv = hold(array(kTypeReal, {3}, {-inf, 0, 2}));
        // The samples go from 1 to -1, so there is a change of sign, but the sample between them
        // is NaN and no two neighbours show the crossing.
        const qVar* ys = hold(array(kTypeReal, {3}, {1, nan, -1}));
        const qVar* zs = hold(array(kTypeComplex, {3}, {1, 0, -1}, {0, nan, 1}));
        const qVar* xs = hold(array(kTypeReal, {3}, {0, 1, 2}));
        const qVar* xsBadV = hold(array(kTypeReal, {3}, {0, 2, 1}));
        add("polyval NaN coefficient", kTypeReal, {3},
            [c, rv](qData* t, const std::uint32_t* d, int*) { t->polyvalFrom(c->value, c->dims, rv->value, d); });
        const qVar* at = hold(real(-inf));
        add("polyval NaN coefficient scalar", kTypeReal, {},
            [c, at](qData* t, const std::uint32_t*, int*) { t->polyvalFrom(c->value, c->dims, at->value, nullptr); });
        // Both grids hold the same abscissas. In the second the last step goes back from 2 to 1,
        // so an operation that needs rising abscissas meets the violation after a first good
        // interval.
        for (const qVar* grid : {xs, xsBadV}) {
            const std::string g = grid == xs ? " grid" : " unordered grid";
            add("integrateSamples" + g, kTypeReal, {3},
                [ys, grid](qData* t, const std::uint32_t* d, int* err) { t->integrateSamplesFrom(ys->value, grid->value, d, err); });
            add("differentiateSamples" + g, kTypeReal, {3},
                [ys, grid](qData* t, const std::uint32_t* d, int* err) { t->differentiateSamplesFrom(ys->value, grid->value, d, err); });
            add("integrateSamples complex" + g, kTypeComplex, {3},
                [zs, grid](qData* t, const std::uint32_t* d, int* err) { t->integrateSamplesFrom(zs->value, grid->value, d, err); });
            add("differentiateSamples complex" + g, kTypeComplex, {3},
                [zs, grid](qData* t, const std::uint32_t* d, int* err) { t->differentiateSamplesFrom(zs->value, grid->value, d, err); });
            // The result is a single number, so the dimensions handed over are those of the
            // samples; the result's own list is empty. The definite integral below does the same.
            add("findZeroCrossing" + g, kTypeReal, {},
                [ys, grid](qData* t, const std::uint32_t*, int* err) { t->findZeroCrossingFrom(ys->value, grid->value, ys->dims, err); });
            add("integrateSamplesDefinite" + g, kTypeReal, {},
                [ys, grid](qData* t, const std::uint32_t*, int* err) {
                    t->integrateSamplesDefiniteFrom(ys->value, grid->value, ys->dims, nullptr, nullptr, err);
                });
        }
        // Equal positive samples have no change of sign at all, so the search ends without a place
        // to report.
        const qVar* flat = hold(array(kTypeReal, {3}, {1, 1, 1}));
        add("findZeroCrossing none", kTypeReal, {},
            [flat, xs](qData* t, const std::uint32_t*, int* err) { t->findZeroCrossingFrom(flat->value, xs->value, flat->dims, err); });
    }

    // The user-function solvers with a function that fails (a soft error 4
    // and a hard one) and one that works, at NaN and infinite points.
    for (int code : {0, 4, 32}) {
        for (double x : {-inf, nan, 1.0}) {
            const std::string at = "(" + std::to_string(x) + ") failing with " + std::to_string(code);
            // f(x) = x * x - 2, failing at every call with the code.
            auto* f = new qTableEvaluator([](double y) { return y * y - 2; });
            // With code 0 nothing is set to fail, and the same cases then exercise the working
            // function.
            if (code != 0) f->failAtCall(0, code);
            // Owns the evaluators for as long as the table may run, since the cases hold bare
            // pointers to them. It is static for the same reason as the list of operands.
            static std::vector<std::unique_ptr<qTableEvaluator>> functions;
            functions.emplace_back(f);
            const qVar* r = hold(real(x));
            const qVar* limit = hold(real(2));
            const qVar* rv = hold(array(kTypeReal, {2}, {x, 1}));
            // The function is zero at the square root of 2, about 1.41421, and at its negative, so
            // starting from 1 there is a root nearby. The points -inf and NaN give the search
            // nothing to start from.
            add("findRoot" + at, kTypeReal, {}, [f, r](qData* t, const std::uint32_t*, int* err) { t->findRootFrom(f, r->value, nullptr, 1e-6, err); });
            add("findRoot vector" + at, kTypeReal, {2}, [f, rv](qData* t, const std::uint32_t* d, int* err) { t->findRootFrom(f, rv->value, d, 1e-6, err); });
            add("integrateFunction" + at, kTypeReal, {},
                [f, r, limit](qData* t, const std::uint32_t*, int* err) { t->integrateFunctionFrom(f, r->value, limit->value, nullptr, 1e-6, err); });
            add("integrateFunction vector" + at, kTypeReal, {2},
                [f, rv, limit](qData* t, const std::uint32_t* d, int* err) { t->integrateFunctionFrom(f, rv->value, limit->value, d, 1e-6, err); });
            add("integrateFunctionCumulative" + at, kTypeReal, {2},
                [f, rv](qData* t, const std::uint32_t* d, int* err) { t->integrateFunctionCumulativeFrom(f, rv->value, d, 1e-6, err); });
            // The exact derivative is 2y, so the ordinary point 1 has the answer 2, while -inf and
            // NaN have no neighbouring points to take a difference with.
            add("differentiateFunction" + at, kTypeReal, {},
                [f, r](qData* t, const std::uint32_t*, int* err) { t->differentiateFunctionFrom(f, r->value, nullptr, err); });
            add("differentiateFunction vector" + at, kTypeReal, {2},
                [f, rv](qData* t, const std::uint32_t* d, int* err) { t->differentiateFunctionFrom(f, rv->value, d, err); });
        }
    }

    // Matrices: singular, with NaN, the products of shorter operands.
    {
        // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0 and there is
        // no inverse.
        const qVar* singular = hold(array(kTypeReal, {2, 2}, {1, 2, 2, 4}));
        // The NaN stands in the first row and column, where elimination begins. Comparisons with
        // it are false, so a search for a pivot or a test for zero may take either branch.
        const qVar* withNaN = hold(array(kTypeReal, {2, 2}, {nan, 1, 0, 1}));
        const qVar* zSingular = hold(array(kTypeComplex, {2, 2}, {1, 2, 2, 4}, {0, 0, 0, 0}));
        // For the singular matrix this right-hand side is consistent: the second equation is twice
        // the first, so there are infinitely many solutions and not none.
        const qVar* rhs = hold(array(kTypeReal, {2}, {1, 2}));
        const qVar* zrhs = hold(array(kTypeComplex, {2}, {1, 2}, {1, 0}));
        for (const qVar* m : {singular, withNaN}) {
            const std::string n = m == singular ? " singular" : " NaN";
            add("determinant" + n, kTypeReal, {}, [m](qData* t, const std::uint32_t*, int* err) { t->determinantFrom(m->value, m->dims, err); });
            add("trace" + n, kTypeReal, {}, [m](qData* t, const std::uint32_t*, int*) { t->traceFrom(m->value, m->dims); });
            add("invert" + n, kTypeReal, {2, 2}, [m](qData* t, const std::uint32_t* d, int* err) { t->invertFrom(m->value, d, err); });
            add("solveLinear" + n, kTypeReal, {2}, [m, rhs](qData* t, const std::uint32_t*, int* err) { t->solveLinearFrom(m->value, rhs->value, m->dims, err); });
            // The matrix is real while the right-hand side and the result are complex, so the
            // imaginary part of the solution comes from the right-hand side alone.
            add("solveLinear complex" + n, kTypeComplex, {2},
                [m, zrhs](qData* t, const std::uint32_t*, int* err) { t->solveLinearFrom(m->value, zrhs->value, m->dims, err); });
            add("matrix times short vector" + n, kTypeReal, {2},
                [m, rhs](qData* t, const std::uint32_t*, int*) { t->matrixMultiplyFrom(m->value, rhs->value, m->dims, rhs->dims, 2); });
        }
        // The complex matrix has the same numbers as the singular real one and zero imaginary
        // parts, so its determinant is 0 as well, now with two parts to write.
        add("complex determinant singular", kTypeComplex, {},
            [zSingular](qData* t, const std::uint32_t*, int* err) { t->determinantFrom(zSingular->value, zSingular->dims, err); });
        add("complex invert singular", kTypeComplex, {2, 2},
            [zSingular](qData* t, const std::uint32_t* d, int* err) { t->invertFrom(zSingular->value, d, err); });
        add("complex solveLinear singular", kTypeComplex, {2},
            [zSingular, zrhs](qData* t, const std::uint32_t*, int* err) { t->solveLinearFrom(zSingular->value, zrhs->value, zSingular->dims, err); });
        const qVar* v2 = hold(array(kTypeReal, {2}, {nan, 1}));
        const qVar* z2 = hold(array(kTypeComplex, {2}, {nan, 1}, {1, 0}));
        add("dot product NaN", kTypeReal, {}, [v2](qData* t, const std::uint32_t*, int*) { t->matrixMultiplyFrom(v2->value, v2->value, v2->dims, v2->dims, 1); });
        add("complex dot product NaN", kTypeComplex, {}, [z2](qData* t, const std::uint32_t*, int*) { t->matrixMultiplyFrom(z2->value, z2->value, z2->dims, z2->dims, 1); });
        add("complex vector times matrix", kTypeComplex, {2},
            [z2, zSingular](qData* t, const std::uint32_t*, int*) { t->matrixMultiplyFrom(z2->value, zSingular->value, z2->dims, zSingular->dims, 1); });
    }

    // Fits and least squares over degenerate or NaN data.
    {
        // With all abscissas equal no slope exists: the usual denominator n * sum(x * x) - sum(x)
        // * sum(x) is 3 * 3 - 3 * 3 = 0.
        const qVar* same = hold(array(kTypeReal, {3}, {1, 1, 1}));
        const qVar* xs = hold(array(kTypeReal, {3}, {0, 1, 2}));
        const qVar* ys = hold(array(kTypeReal, {3}, {1, nan, 3}));
        // Row by row this is (1, 0) three times. The second column is zero, so its coefficient has
        // no influence on the fit and the data do not determine it.
        const qVar* zeroColumn = hold(array(kTypeReal, {3, 2}, {1, 0, 1, 0, 1, 0}));
        const qVar* nanMatrix = hold(array(kTypeReal, {3, 2}, {1, nan, 1, 0, 1, 2}));
        for (const qVar* x : {same, xs}) {
            const std::string n = x == same ? " over equal abscissas" : " over NaN samples";
            add("fitLine" + n, kTypeReal, {2}, [x, ys](qData* t, const std::uint32_t*, int*) { t->fitLine(x->value, ys->value, nullptr, x->dims); });
            add("fitPolynomial" + n, kTypeReal, {3},
                [x, ys](qData* t, const std::uint32_t*, int* err) { t->fitPolynomial(1, 3, x->value, ys->value, nullptr, x->dims, err); });
        }
        for (const qVar* m : {zeroColumn, nanMatrix}) {
            const std::string n = m == zeroColumn ? " with a zero column" : " with NaN";
            add("fitLinearCombination" + n, kTypeReal, {2}, [m, xs](qData* t, const std::uint32_t*, int* err) {
                // The fit works on a copy that is freed when the function ends. Whatever it does
                // to the matrix cannot reach the second run, which needs the same operand again.
                Record copy(m->clone(err));
                t->fitLinearCombination(copy->value, xs->value, nullptr, m->dims, err);
            });
            add("solveLeastSquares" + n, kTypeReal, {2},
                [m, xs](qData* t, const std::uint32_t*, int* err) { t->solveLeastSquaresFrom(m->value, xs->value, m->dims, err); });
            // Unlike the fits above, this passes the dimensions of the result, 6 by 2, and not
            // those of the 3 by 2 source.
            add("svd" + n, kTypeReal, {6, 2}, [m](qData* t, const std::uint32_t* d, int* err) { t->svdFrom(m->value, d, err); });
        }
    }

    // The outer operations: a scalar of a vector with a NaN against each
    // element of another.
    {
        using Outer = void (qData::*)(const qData*, std::uint32_t, const qData*, std::uint32_t);
        const std::pair<const char*, Outer> outers[] = {
            {"plus", &qData::scalarPlusArrayFrom}, {"minus", &qData::scalarMinusArrayFrom},
            {"times", &qData::scalarTimesArrayFrom}, {"over", &qData::scalarOverArrayFrom},
            {"pow", &qData::scalarPowArrayFrom}};
        const qVar* a = hold(array(kTypeReal, {2}, {0, nan}));
        const qVar* b = hold(array(kTypeReal, {3}, {-inf, 0, 2}));
        const qVar* za = hold(array(kTypeComplex, {2}, {0, nan}, {0, 1}));
        for (const auto& [name, op] : outers) {
            // The lengths are passed as plain numbers, 2 and 3, and give a 2 by 3 result. For
            // "plus" the first row is 0 added to -inf, 0 and 2, and the second is NaN throughout.
            add(std::string("outer ") + name, kTypeReal, {2, 3}, [a, b, op](qData* t, const std::uint32_t*, int*) { (t->*op)(a->value, 2, b->value, 3); });
            add(std::string("outer complex ") + name, kTypeComplex, {2, 3},
                [za, b, op](qData* t, const std::uint32_t*, int*) { (t->*op)(za->value, 2, b->value, 3); });
            add(std::string("outer row ") + name, kTypeReal, {3},
                [a, b, op](qData* t, const std::uint32_t*, int*) { (t->*op)(a->value, 1, b->value, 3); });
            add(std::string("outer complex row ") + name, kTypeComplex, {3},
                [za, b, op](qData* t, const std::uint32_t*, int*) { (t->*op)(za->value, 0, b->value, 3); });
        }
    }

    // Strings, numbers read from texts, parity and the sign masks.
    {
        // Chosen for searching and for reading numbers: a word, digits followed by letters, an
        // empty text, and a number after a blank whose size, 3e400, is beyond the range of a
        // double.
        const qVar* words = hold(texts({"hello", "12abc", "", " -3e400"}));
        const qVar* two = hold(texts({"l", "zz"}));
        const qVar* one = hold(text("l"));
        const qVar* none = hold(text("abc"));
        // Texts and rows without a pattern of their own are not searched:
        // -1, absent (0 would read as found at the start).
        const auto known = [&all](const Record& r) {
            // Fills in the entry added last, so it has to be called directly after the add it
            // belongs to. The record is turned into text at once and therefore need not be kept.
            all.back().known = contents(r->value, r->type, r->dims, r->dimCount);
        };
        add("findSubstring short patterns", kTypeReal, {4},
            [words, two](qData* t, const std::uint32_t* d, int*) { t->findSubstringFrom(words->value, two->value, d, two->dims); });
        // Positions count from 0: "l" is first found in "hello" at 2, "zz" does not occur in
        // "12abc", and the last two texts have no pattern.
        known(array(kTypeReal, {4}, {2, -1, -1, -1}));
        const qVar* grid = hold(texts({"ab", "lb", "lull", "al"}, 2));
        const qVar* patternRow = hold(texts({"b", "l"}, 1));
        add("findSubstring short pattern rows", kTypeReal, {2, 2}, [grid, patternRow](qData* t, const std::uint32_t* d, int*) {
            t->findSubstringFrom(grid->value, patternRow->value, d, patternRow->dims);
        });
        // In the first row "b" is found in "ab" at 1 and "l" in "lb" at 0. The text "al" does
        // contain the "l" of its column, so its -1 shows that a row without patterns is not
        // searched.
        known(array(kTypeReal, {2, 2}, {1, 0, -1, -1}));
        // A null list for the pattern marks it as a single text, which is then looked for in all
        // four. This is how it differs from the case with two patterns, where the later texts have
        // none.
        add("findSubstring one pattern", kTypeReal, {4},
            [words, one](qData* t, const std::uint32_t* d, int*) { t->findSubstringFrom(words->value, one->value, d, nullptr); });
        add("findSubstring scalar", kTypeReal, {},
            [none, one](qData* t, const std::uint32_t*, int*) { t->findSubstringFrom(none->value, one->value, nullptr, nullptr); });
        add("parse", kTypeReal, {4}, [words](qData* t, const std::uint32_t* d, int*) { t->parseFrom(words->value, d); });
        add("parse scalar", kTypeReal, {}, [none](qData* t, const std::uint32_t*, int*) { t->parseFrom(none->value, nullptr); });
        add("stringLengths", kTypeReal, {4}, [words](qData* t, const std::uint32_t* d, int*) { t->stringLengthsFrom(words->value, d); });
        // There is one start position for four texts, so three texts have none of their own. The
        // third operand is left out, with null for both the value and its dimensions.
        add("substring short starts", kTypeString, {4},
            [words, start = hold(array(kTypeReal, {1}, {1}))](qData* t, const std::uint32_t* d, int*) {
                t->substringFrom(words->value, start->value, nullptr, d, start->dims, nullptr);
            });
        add("upper", kTypeString, {4}, [words](qData* t, const std::uint32_t* d, int*) { t->toUpperFrom(words->value, d); });
        add("sort texts", kTypeString, {4}, [words](qData* t, const std::uint32_t* d, int*) { t->sortFrom(words->value, d); });
        add("concatenate short", kTypeString, {4},
            [words, two](qData* t, const std::uint32_t* d, int*) { t->addFrom(words->value, two->value, d, two->dims); });
        // NaN and infinity have no parity and 3 is odd. The last element, -0.0, equals 0 despite
        // its sign, which matters to the test for zero and to the one for positive numbers.
        const qVar* odd = hold(array(kTypeReal, {4}, {nan, inf, 3, -0.0}));
        add("isOdd", kTypeBool, {4}, [odd](qData* t, const std::uint32_t* d, int*) { t->isOddFrom(odd->value, d); });
        add("isEven", kTypeBool, {4}, [odd](qData* t, const std::uint32_t* d, int*) { t->isEvenFrom(odd->value, d); });
        add("isOdd scalar NaN", kTypeBool, {}, [odd](qData* t, const std::uint32_t*, int*) { t->isOddFrom(odd->value, nullptr); });
        add("positiveMask", kTypeBool, {4}, [odd](qData* t, const std::uint32_t* d, int*) { t->positiveMaskFrom(odd->value, d); });
        add("zeroMask", kTypeBool, {4}, [odd](qData* t, const std::uint32_t* d, int*) { t->zeroMaskFrom(odd->value, d); });
        add("not", kTypeBool, {3}, [](qData* t, const std::uint32_t* d, int*) {
            // Built at the first call and kept, so the second run reads the same operand. It needs
            // no hold, because the variable lives to the end of the program.
            static Record b = array(kTypeBool, {3}, {1, 0, 1});
            t->notFrom(b->value, d);
        });
        add("interleave", kTypeReal, {4}, [](qData* t, const std::uint32_t*, int*) {
            static Record z = array(kTypeComplex, {2}, {nan, 1}, {2, 3});
            // The dimensions are those of the source: two complex elements fill a real result of
            // four, so the result is longer than the list says.
            t->interleaveFrom(z->value, z->dims);
        });
    }
    return all;
}

// Runs each case on two results of the same type and shape, one new and one soiled. An element the
// operation skips is 0 in the first and stale in the second, so the two texts differ.
TEST(ReusedResult, EveryFromOperationWritesWhatANewResultGets) {
    for (const Case& c : cases()) {
        Record fresh = make(c.type, c.dims);
        Record reused = make(c.type, c.dims);
        const int n = static_cast<int>(c.dims.size());
        soil(reused->value, c.type, reused->dims, n);
        // Each run has an error word of its own, starting at 0. A code left by the first run would
        // otherwise hide a second run that reports nothing.
        int freshErr = 0, reusedErr = 0;
        c.op(fresh->value, fresh->dims, &freshErr);
        c.op(reused->value, reused->dims, &reusedErr);
        EXPECT_EQ(contents(reused->value, c.type, reused->dims, n), contents(fresh->value, c.type, fresh->dims, n))
            << c.what;
        // The text of a value is not empty, even for a missing one, so an empty string can stand
        // for "not known". Where it is known, this check finds an element that both results leave
        // at the same wrong number.
        if (!c.known.empty()) {
            EXPECT_EQ(contents(fresh->value, c.type, fresh->dims, n), c.known) << c.what;
        }
        // The codes are compared with each other and not with a fixed number: the operation may
        // fail, as many cases intend, but it must fail alike whatever the result held before.
        EXPECT_EQ(reusedErr, freshErr) << c.what;
    }
}

}  // namespace
