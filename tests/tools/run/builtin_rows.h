// Rows of the built-in tests: a few ops on declared variables, run through
// the real executor up to a PAUSE, after which the test reads the error
// word, the offending name, the operand stack and the variables.
//
// Ops are written in a short form, blank-separated: a lower-case name
// pushes that variable (PUSH_VAR), "+name" pushes a temporary copy of it
// (PUSH_VAR_COPY), "_" an omitted operand (PUSH_NULL); an upper-case op
// name is that op, "OP:n" with the operand n.
//
// Values (the declared inputs, the references read from
// tests/data/builtins/<family>.txt and what the executor leaves) share one
// flat form: a type letter (r real, c complex, b boolean, s text), the
// extents and the elements in row-major order.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "interp/module/optable.h"
#include "tests/tools/run_support.h"

namespace rows {

struct Value {
    char kind = 'r';
    std::vector<std::uint32_t> dims;
    std::vector<double> re, im;
    std::vector<std::string> text;

    std::size_t count() const {
        std::size_t n = 1;
        for (std::uint32_t d : dims) n *= d;
        return n;
    }
};

// Without extents a list is a vector; scalars have their own makers.
inline std::vector<std::uint32_t> extentsOr(std::vector<std::uint32_t> dims, std::size_t n) {
    return dims.empty() ? std::vector<std::uint32_t>{static_cast<std::uint32_t>(n)} : dims;
}
inline Value real(std::vector<double> xs, std::vector<std::uint32_t> dims = {}) {
    Value v;
    v.kind = 'r';
    v.dims = extentsOr(std::move(dims), xs.size());
    v.re = std::move(xs);
    return v;
}
inline Value scalar(double x) {
    Value v;
    v.re = {x};
    return v;
}
inline Value complexValue(std::vector<std::complex<double>> zs, std::vector<std::uint32_t> dims = {}) {
    Value v;
    v.kind = 'c';
    for (auto z : zs) {
        v.re.push_back(z.real());
        v.im.push_back(z.imag());
    }
    v.dims = extentsOr(std::move(dims), zs.size());
    return v;
}
inline Value complexScalar(std::complex<double> z) {
    Value v = complexValue({z});
    v.dims.clear();
    return v;
}
inline Value boolValue(std::vector<bool> bs, std::vector<std::uint32_t> dims = {}) {
    Value v;
    v.kind = 'b';
    for (bool b : bs) v.re.push_back(b ? 1 : 0);
    v.dims = extentsOr(std::move(dims), bs.size());
    return v;
}
inline Value textValue(std::vector<std::string> ts, std::vector<std::uint32_t> dims = {}) {
    Value v;
    v.kind = 's';
    v.dims = extentsOr(std::move(dims), ts.size());
    v.text = std::move(ts);
    return v;
}
inline Value text(const std::string& t) {
    Value v = textValue({t});
    v.dims.clear();
    return v;
}
inline Value boolScalar(bool b) {
    Value v = boolValue({b});
    v.dims.clear();
    return v;
}

// --- reference files --------------------------------------------------------------

inline std::map<std::string, Value> loadReference(const std::string& family) {
    std::map<std::string, Value> out;
    const std::string path = std::string(PELMOR_TEST_DATA) + "/builtins/" + family + ".txt";
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string key;
        Value v;
        int n = 0;
        words >> key >> v.kind >> n;
        v.dims.resize(static_cast<std::size_t>(n));
        for (auto& d : v.dims) words >> d;
        for (std::size_t i = 0; i < v.count(); ++i) {
            if (v.kind == 's') {
                std::string hex;
                words >> hex;
                std::string t;
                if (hex != "-")
                    for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
                        t += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
                v.text.push_back(t);
            } else {
                double re = 0, im = 0;
                words >> re;
                if (v.kind == 'c') words >> im;
                v.re.push_back(re);
                if (v.kind == 'c') v.im.push_back(im);
            }
        }
        out[key] = v;
    }
    return out;
}

// The reference values of one or more families by key; a key that is not
// there fails the test.
class Reference {
public:
    explicit Reference(std::initializer_list<const char*> families) {
        for (const char* family : families)
            for (auto& [key, value] : loadReference(family)) values_[key] = value;
    }
    const Value& operator()(const std::string& key) const {
        auto it = values_.find(key);
        EXPECT_NE(it, values_.end()) << key;
        static const Value none;
        return it == values_.end() ? none : it->second;
    }

private:
    std::map<std::string, Value> values_;
};

// --- declarations -----------------------------------------------------------------------

inline void appendBytes(std::string& hex, const void* p, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
        hex += digits[b[i] >> 4];
        hex += digits[b[i] & 15];
    }
}

// The raw storage of a value: the rows of the innermost dimension one after
// another, each complex row its real parts then its imaginary parts, texts
// as a u16 length, the bytes and a NUL.
inline std::string storageHex(const Value& v) {
    std::string hex;
    const std::size_t row = v.dims.empty() ? 1 : v.dims.back();
    const std::size_t n = v.count();
    for (std::size_t start = 0; start < n; start += row) {
        for (std::size_t i = start; i < start + row; ++i) {
            if (v.kind == 's') {
                const auto len = static_cast<std::uint16_t>(v.text[i].size());
                appendBytes(hex, &len, 2);
                appendBytes(hex, v.text[i].data(), v.text[i].size());
                hex += "00";
            } else if (v.kind == 'b') {
                const unsigned char b = v.re[i] != 0 ? 1 : 0;
                appendBytes(hex, &b, 1);
            } else {
                appendBytes(hex, &v.re[i], 8);
            }
        }
        if (v.kind == 'c')
            for (std::size_t i = start; i < start + row; ++i) appendBytes(hex, &v.im[i], 8);
    }
    return hex;
}

inline const char* typeName(char kind) {
    switch (kind) {
        case 'c': return "complex";
        case 'b': return "bool";
        case 's': return "string";
        default: return "real";
    }
}

// A variable of the main body holding the value; constants unless `plain`.
inline std::string declare(const std::string& name, const Value& v, bool constant = true) {
    std::string s = "    var " + name + " " + typeName(v.kind) + (constant ? " const" : "");
    if (!v.dims.empty()) {
        s += " dims=";
        for (std::size_t k = 0; k < v.dims.size(); ++k) s += (k ? "," : "") + std::to_string(v.dims[k]);
    }
    return s + " data=" + storageHex(v) + "\n";
}

// --- reading what the executor left ---------------------------------------------------

inline void collect(const qData* d, const std::uint32_t* dims, int dimCount, int type, Value& v) {
    auto take = [&](const qData* x, std::uint32_t i, bool scalar) {
        if (type == 2) {
            v.text.push_back(scalar ? x->getString() : x->getStringAt(i));
        } else if (type == 3) {
            v.re.push_back(scalar ? x->getBool() : x->getBoolAt(i));
        } else {
            v.re.push_back(static_cast<double>(scalar ? x->getReal() : x->getRealAt(i)));
            if (type == 7) v.im.push_back(static_cast<double>(scalar ? x->getImag() : x->getImagAt(i)));
        }
    };
    if (dimCount == 0) {
        take(d, 0, true);
    } else if (dimCount == 1) {
        for (std::uint32_t i = 0; i < dims[0]; ++i) take(d, i, false);
    } else {
        for (std::uint32_t i = 0; i < dims[0]; ++i) collect(d->getElementAt(i), dims + 1, dimCount - 1, type, v);
    }
}

inline Value valueOf(const qVar* x) {
    Value v;
    if (!x || !x->value) {
        v.kind = '?';
        return v;
    }
    v.kind = x->type == 2 ? 's' : x->type == 3 ? 'b' : x->type == 7 ? 'c' : 'r';
    v.dims.assign(x->dims, x->dims + x->dimCount);
    collect(x->value, x->dims, x->dimCount, x->type, v);
    return v;
}

inline std::string shapeText(const Value& v) {
    std::string s(1, v.kind);
    s += "[";
    for (std::size_t k = 0; k < v.dims.size(); ++k) s += (k ? "x" : "") + std::to_string(v.dims[k]);
    return s + "]";
}

// Same kind and shape, texts equal, numbers within tol relative to the
// larger of 1 and the reference's magnitude.
inline void expectValue(const Value& got, const Value& want, double tol, const std::string& what) {
    ASSERT_EQ(shapeText(got), shapeText(want)) << what;
    if (want.kind == 's') {
        EXPECT_EQ(got.text, want.text) << what;
        return;
    }
    for (std::size_t i = 0; i < want.re.size(); ++i) {
        const double scale = std::max(1.0, std::abs(std::complex<double>(want.re[i], want.kind == 'c' ? want.im[i] : 0)));
        EXPECT_LE(std::fabs(got.re[i] - want.re[i]), tol * scale)
            << what << " element " << i << " real part " << got.re[i] << " want " << want.re[i];
        if (want.kind == 'c') {
            EXPECT_LE(std::fabs(got.im[i] - want.im[i]), tol * scale)
                << what << " element " << i << " imaginary part " << got.im[i] << " want " << want.im[i];
        }
    }
}

// --- the row program ------------------------------------------------------------------------

inline std::string expandOps(const std::string& ops) {
    std::istringstream words(ops);
    std::string w, out;
    while (words >> w) {
        if (w == "_") {
            out += "    PUSH_NULL\n";
        } else if (w[0] == '+') {
            out += "    PUSH_VAR_COPY " + w.substr(1) + "\n";
        } else if (std::islower(static_cast<unsigned char>(w[0]))) {
            out += "    PUSH_VAR " + w + "\n";
        } else {
            // An op that takes an operand gets 0 unless the row gives one.
            const std::size_t colon = w.find(':');
            const std::string op = w.substr(0, colon);
            const qOpInfo* info = opByName(op);
            std::string operand = colon == std::string::npos ? "" : " " + w.substr(colon + 1);
            if (operand.empty() && info && info->operand != qOperandKind::none) operand = " 0";
            out += "    " + op + operand + "\n";
        }
    }
    return out;
}

// A program of the declarations and the ops, run up to its PAUSE. Setup
// ops (the variables that statements change start without value and get
// one by ASSIGN) run first, up to a PAUSE of their own, after which every
// variable's change marks are cleared. The program's working directory is
// "./" unless one is given.
// `expressions` are the inline expressions of the main body, as listing
// lines ("  expr NAME" and its ops), which the ops may name.
class Row {
public:
    Row(const std::string& declarations, const std::string& ops, const std::string& setup = "",
        const std::string& workDir = "", const std::string& expressions = "")
        : program_("program\n"
                   "  proc MAIN main\n" +
                   declarations +
                   "    STATEMENT_LINE 0\n" + (setup.empty() ? "" : expandOps(setup) + "    PAUSE\n") +
                   expandOps(ops) +
                   "    PAUSE\n"
                   "    STATEMENT_LINE 1\n"
                   "    END_BODY\n" +
                   expressions +
                   "  endproc\n"
                   "end\n") {
        if (!program_.linked()) return;
        if (!workDir.empty()) program_.ex().workDir = workDir;
        if (!setup.empty()) {
            if (!runToPause()) {
                ADD_FAILURE() << "the setup ended with " << result_ << ":\n" << setup;
                return;
            }
            qExecutor& ex = program_.ex();
            for (int i = 0; i < ex.varsCount; ++i)
                if (ex.vars[i]) ex.vars[i]->flags &= static_cast<std::uint8_t>(~qVar::VAR_CHANGE_MARKS);
        }
        paused_ = runToPause();
        // A fatal code (33 and above) ends the run at once.
        if (!paused_ && (result_ > -33 || result_ < -37))
            ADD_FAILURE() << "the row ended with " << result_ << " before its PAUSE:\n" << ops;
    }

    bool ran() const { return paused_; }
    qExecutor& ex() { return program_.ex(); }
    // The first code the ops stored (0: none) and the name stored with it.
    int code() {
        if (!paused_) return -result_;
        return program_.ex().latchedCode ? program_.ex().latchedCode : program_.ex().errorCode;
    }
    std::string name() {
        const char* n = !paused_ || program_.ex().latchedCode ? program_.ex().latchedName : program_.ex().errorName;
        return n ? n : "";
    }
    int depth() { return program_.ex().stack->topIndex() + 1; }
    // Stack entry k counted from the bottom.
    qVar* entry(int k) { return program_.ex().stack->below(depth() - 1 - k); }
    qVar* var(const char* name) { return program_.mainVar(name); }
    bool changed(const char* name) {
        qVar* v = var(name);
        return v && (v->flags & qVar::VAR_CHANGE_MARKS) == qVar::VAR_CHANGE_MARKS;
    }

private:
    bool runToPause() {
        int status = 0, slices = 0;
        do {
            result_ = program_.slice(&status);
        } while (result_ == 0 && status != qExecutor::statusPause && status != qExecutor::statusEnd &&
                 ++slices < 1000);
        return result_ == 0 && status == qExecutor::statusPause;
    }

    runtest::Program program_;
    bool paused_ = false;
    int result_ = 0;
};

// A failure row: the code and name stored, the entries left on the stack
// (the names of the variables expected there, bottom first; "" for a
// temporary). The stack of every row starts empty.
// A fatal code ends the run, whose stack is then gone: only the code and
// the name are compared.
inline void expectFailure(Row& row, int code, const std::string& name, std::vector<std::string> stays,
                          const std::string& what) {
    EXPECT_EQ(row.code(), code) << what;
    EXPECT_EQ(row.name(), name) << what;
    if (code >= 33) return;
    ASSERT_TRUE(row.ran()) << what;
    ASSERT_EQ(row.depth(), static_cast<int>(stays.size())) << what;
    for (std::size_t k = 0; k < stays.size(); ++k) {
        qVar* e = row.entry(static_cast<int>(k));
        const char* n = e && e->name ? e->name : "";
        EXPECT_EQ(std::string(n), stays[k]) << what << " entry " << k;
    }
}

// A function row: no code, one entry holding the value.
inline void expectResult(Row& row, const Value& want, double tol, const std::string& what) {
    ASSERT_TRUE(row.ran()) << what;
    EXPECT_EQ(row.code(), 0) << what << " (" << row.name() << ")";
    ASSERT_EQ(row.depth(), 1) << what;
    expectValue(valueOf(row.entry(0)), want, tol, what);
}

// A statement row: no code, nothing left on the stack, the target changed
// and marked so.
inline void expectStatement(Row& row, const char* target, const Value& want, double tol, const std::string& what) {
    ASSERT_TRUE(row.ran()) << what;
    EXPECT_EQ(row.code(), 0) << what << " (" << row.name() << ")";
    EXPECT_EQ(row.depth(), 0) << what;
    expectValue(valueOf(row.var(target)), want, tol, what);
    EXPECT_TRUE(row.changed(target)) << what;
}

// Tables of rows over one set of declarations (and setup ops).
struct Good {
    std::string ops;
    Value want;
    double tol = 0;
};

struct Bad {
    std::string ops;
    int code;
    std::string name;
    std::vector<std::string> stays;
};

inline void runGood(const std::string& declarations, const std::vector<Good>& good, const std::string& setup = "",
                    const std::string& expressions = "") {
    for (const Good& g : good) {
        Row row(declarations, g.ops, setup, "", expressions);
        expectResult(row, g.want, g.tol, g.ops);
    }
}

inline void runBad(const std::string& declarations, const std::vector<Bad>& bad, const std::string& setup = "",
                   const std::string& expressions = "") {
    for (const Bad& b : bad) {
        Row row(declarations, b.ops, setup, "", expressions);
        expectFailure(row, b.code, b.name, b.stays, b.ops);
    }
}

}  // namespace rows
