// The equation tests that open whole documents: the shared engine made with
// the installed faces and put in place as the application does, the
// equation object's maker registered, and the document options a new
// installation has.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "document/format/docoptions.h"
#include "equation/engine.h"
#include "equation/object/register.h"

class InstalledEquations : public ::testing::Test {
protected:
    void SetUp() override {
        registerEquationObject();
        setDocumentOptions(qDocOptions{});
        engine = std::make_unique<qEqEditor>();
        engine->setFont();
        ASSERT_TRUE(engine->isReady());
        theEqEditor = engine.get();
    }
    void TearDown() override { theEqEditor = nullptr; }

    std::unique_ptr<qEqEditor> engine;
};
