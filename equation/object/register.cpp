// The one place that turns the 'E' letter into an equation object.
#include "equation/object/register.h"

#include "document/embed/factories.h"
#include "equation/object/equation.h"

namespace {

qObject* makeEquation(qDocInfo* owner) { return new qEquation(owner); }

}  // namespace

void registerEquationObject() { setObjectMaker('E', makeEquation); }
