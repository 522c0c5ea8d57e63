// The equation tests that open whole documents: the shared engine made with
// the installed faces and put in place as the application does, the
// equation object's maker registered, and the document options a new
// installation has. The maker is taken back when the test ends: the tests
// after it in the same program read equations as kept records.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "document/embed/factories.h"
#include "document/format/docoptions.h"
#include "equation/engine.h"
#include "equation/object/register.h"

// The equation class in place of the kept record while it lives.
struct EquationClassInPlace {
    EquationClassInPlace() { registerEquationObject(); }
    ~EquationClassInPlace() { setObjectMaker('E', nullptr); }
    EquationClassInPlace(const EquationClassInPlace&) = delete;
    EquationClassInPlace& operator=(const EquationClassInPlace&) = delete;
};

class InstalledEquations : public ::testing::Test {
protected:
    void SetUp() override {
        setDocumentOptions(qDocOptions{});
        engine = std::make_unique<qEqEditor>();
        engine->setFont();
        ASSERT_TRUE(engine->isReady());
        theEqEditor = engine.get();
    }
    void TearDown() override { theEqEditor = nullptr; }

    EquationClassInPlace equationClass;
    std::unique_ptr<qEqEditor> engine;
};
