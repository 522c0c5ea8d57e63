// The built-in constants that the executor makes once and pushes for its
// constant op codes.
#include <limits>

#include "values/bool/qbool.h"
#include "values/real/qreal.h"
#include "values/typecodes.h"
#include "var.h"

namespace {

// Kind constant, the type, a scalar, and the new value in place of any old
// one; names, flags and the list stay as they are.
void makeConstant(qVar* record, int type, qData* made, int* err) {
    record->kind = qVar::KIND_CONSTANT;
    record->type = static_cast<std::uint8_t>(type);
    record->dimCount = 0;
    if (record->value) {
        record->value->release(nullptr);
        delete record->value;
    }
    record->value = qData::validOrNull(made, err);
    record->checkScalarClass();
}

}  // namespace

void qVar::makeTrue(qVar* record, int* err) { makeConstant(record, kTypeBool, new qBool(1), err); }

void qVar::makeFalse(qVar* record, int* err) { makeConstant(record, kTypeBool, new qBool(0), err); }

void qVar::makePi(qVar* record, int* err) { makeConstant(record, kTypeReal, new qReal(3.141592653589793), err); }

void qVar::makeE(qVar* record, int* err) { makeConstant(record, kTypeReal, new qReal(2.718281828459045), err); }

void qVar::makeLargest(qVar* record, int* err) {
    makeConstant(record, kTypeReal, new qReal(std::numeric_limits<double>::max()), err);
}

void qVar::makeZero(qVar* record, int* err) { makeConstant(record, kTypeReal, new qReal(0.0), err); }
