// The input-file view in a shown MDI child with the focus, its host the
// recording fake, the clipboard an in-memory one and message boxes answered
// by a script; the search state, the copy limit and the memory figure are
// back at their defaults after each test.
#pragma once

#include <memory>
#include <string>

#include "kit/dialogs/message.h"
#include "kit/system/system.h"
#include "kit/window/clipboard.h"
#include "tests/text/editor/editor_fixture.h"
#include "tests/text/editor/editor_host_fake.h"
#include "text/editor/searchstate.h"

class InputViewTest : public edtest::EditorTestOf<qEditor> {
protected:
    std::unique_ptr<qEditor> newEditor(kit::Window& parent, int maxLines, int maxLineLength) override {
        return std::make_unique<qEditor>(parent, host, maxLines, maxLineLength);
    }
    void SetUp() override {
        searchState() = qSearchState{};
        edtest::EditorTestOf<qEditor>::SetUp();
    }
    void TearDown() override {
        kit::setAvailableMemoryForTesting(-1);
        qProgEditor::copyLimit = 2147483647;
        edtest::EditorTestOf<qEditor>::TearDown();
        searchState() = qSearchState{};
    }
    // A command of the window's menus or keys, and what it posted settled.
    int command(int id) {
        const int r = editor->handleCommand(id);
        edtest::settle();
        return r;
    }
    // Selects from (startLine, startCol) to (endLine, endCol).
    void select(int startLine, int startCol, int endLine, int endCol) {
        editor->selectDisplayRange(startCol, startLine, endCol, endLine);
    }
    std::string clipboardText() {
        std::string t;
        clip.text(t);
        return t;
    }

    RecordingHost host;
    kit::MemoryClipboard clip;
    kit::ScopedClipboard useClip{clip};
    kit::ScriptedAnswerer boxes;
};
