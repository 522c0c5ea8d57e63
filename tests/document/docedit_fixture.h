// Test support of the document editor tests: an editor in a shown MDI child
// with the keyboard focus, its lines broken on two recording displays (the
// screen at 96 dpi and the 600 dpi reference printer) with fixed metrics,
// under a manual clock, driven only by idle passes.
//
// Metrics (the layout tests' numbers): the Normal style is 12 points,
// every byte 50 printer dots wide (8 screen pixels), the blank 30 (4); a
// line is 130 dots high, 5.55625 mm once snapped to the screen (21 px). The
// A4 page with the default margins has a text column of 146.5 mm (3460
// dots) and, with the margins view off, a page of 931 px (44 lines).
// Paragraphs are written with "\r" for the line-break code 13, so their
// lines are known.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/editor/doceditor.h"
#include "document/editor/statussink.h"
#include "document/format/docoptions.h"
#include "document/format/facelookup.h"
#include "document/format/styletable.h"
#include "document/para/paraspec.h"
#include "kit/dialogs/message.h"
#include "kit/draw/raster_display.h"
#include "kit/draw/recording_display.h"
#include "kit/fonts/facelist.h"
#include "kit/system/application.h"
#include "kit/system/clock.h"
#include "kit/window/input.h"
#include "kit/window/mdi.h"
#include "kit/window_fixture.h"
#include "text/store/editstr.h"

namespace doctest {

inline constexpr double kLineMm = 21 * 25.4 / 96;
inline constexpr std::uint8_t kPlain = qCharAttr::kBoldOff | qCharAttr::kItalicOff | qCharAttr::kUnderlineOff;

// A status bar that keeps what it was told.
class RecordingSink : public qDocStatusSink {
public:
    void setMessage(const char* text) override { messages.emplace_back(text); }
    void showPage(int page, int count) override {
        this->page = page;
        this->count = count;
    }
    int insertMode() override { return insert; }
    void setInsertMode(int on) override { insert = on; }

    std::vector<std::string> messages;
    int page = 0;
    int count = 0;
    int insert = 1;
};

// The editor, logging the rectangles it is asked to paint.
class LoggingEditor : public qDocEditor {
public:
    using qDocEditor::qDocEditor;
    void paint(kit::Display& d) override { painted.push_back(d.updateRect()); }
    std::vector<kit::Rect> painted;
};

inline std::unique_ptr<kit::Display> recordingPrinter() {
    return std::make_unique<kit::RecordingDisplay>(kit::displaykind::printer, 600, 4961, 7016);
}

// A paragraph of n lines ("\r" between them), each `width` characters.
inline std::string lines(int n, int width = 10, char fill = 'a') {
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += '\r';
        s += std::string(static_cast<std::size_t>(width), static_cast<char>(fill + i % 20));
    }
    return s;
}

class EditorFixture : public kittest::FrameTest {
protected:
    static constexpr int kPaneWidth = 480;
    static constexpr int kPaneHeight = 320;

    void SetUp() override {
        kittest::FrameTest::SetUp();
        clock_ = std::make_unique<kit::ScopedClock>(manual);
        setAppFaceList(&faces);
        kit::RasterDisplay::setReferencePrinterMakerForTesting(&recordingPrinter);
        options = qDocOptions{};
        options.rulerShown = false;
        options.marginsView = false;
        options.widowControl = true;
        options.orphanControl = true;
        child = std::make_unique<kit::ChildWindow>(*frame);
        child->move(0, 0, kPaneWidth + 40, kPaneHeight + 60);
        child->show(kit::showcmd::normal);
        kittest::settle();
    }
    void TearDown() override {
        editor.reset();
        child.reset();
        kit::RasterDisplay::setReferencePrinterMakerForTesting(nullptr);
        setAppFaceList(nullptr);
        setDocumentOptions(qDocOptions{});
        kit::clearKeyStatesForTesting();
        clock_.reset();
        kittest::FrameTest::TearDown();
    }

    // A new editor with the options set so far, its store empty.
    void makeEditor() {
        editor.reset();
        setDocumentOptions(options);
        editor = std::make_unique<LoggingEditor>(*child, "/nonexistent-program-folder/");
        prepare(*editor);
    }

    // A new editor's styles and displays (the text drawn on `display`, the
    // recording screen when null), status bar, place and focus.
    void prepare(qDocEditor& e, kit::Display* display = nullptr) {
        ASSERT_EQ(e.getCreateStatus(), 0u);
        qDocInfo& d = e.docInfo;
        d.screenDisplay = display ? display : &screen;
        qStyleAttr normal;
        normal.para.base = {0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f};
        normal.chars = {0, 12, 0, 0, kPlain};
        d.styleTable.defaultEntry() = normal;
        for (int i = 0; i < d.styleTable.count(); ++i) d.styleTable.style(i) = normal;
        e.setStatusSink(&sink);
        e.placeAt({0, 0, kPaneWidth, kPaneHeight});
        e.show();
        kittest::settle();
        e.setFocus();
        kittest::settle();
        app().runIdlePasses(1);  // the focus change is finished
        beeps0 = kit::beepCount();
    }

    // The document's sections: main text paragraphs and, by store order
    // of the headers and footers (normal, first, left), their paragraphs
    // (one empty paragraph where none is given).
    void load(const std::vector<std::string>& mainText,
              const std::vector<std::vector<std::string>>& headerFooter = {}) {
        if (!editor) makeEditor();
        load(*editor, mainText, headerFooter);
    }
    void load(qDocEditor& e, const std::vector<std::string>& mainText,
              const std::vector<std::vector<std::string>>& headerFooter = {}) {
        for (int s = 0; s < kSectionCount; ++s) {
            const qSection sec = sectionAtStoreIndex(s);
            const std::vector<std::string>* texts = nullptr;
            if (sec == qSection::main)
                texts = &mainText;
            else if (static_cast<std::size_t>(s) < headerFooter.size())
                texts = &headerFooter[static_cast<std::size_t>(s)];
            ASSERT_TRUE(e.makeEmptySection(sec));
            if (!texts || texts->empty()) continue;
            const int first = e.sectionStart(sec);
            const std::string& t0 = (*texts)[0];
            qEditLine* line = e.lineRecord(first);
            line->insertChars(0, t0.data(), static_cast<std::int32_t>(t0.size()), false);
            for (std::size_t i = 1; i < texts->size(); ++i) {
                const std::string& t = (*texts)[i];
                ASSERT_TRUE(e.insertParagraphAfter(first + static_cast<int>(i) - 1, t.data(),
                                                   static_cast<int>(t.size())));
            }
        }
        e.setCaretParagraph(e.mainTextStart());
    }

    // Lays the whole document out at once (all sections), the way the idle
    // passes would.
    void layOutAll() { layOutAll(*editor); }
    void layOutAll(qDocEditor& e) {
        for (int s = 0; s < kSectionCount; ++s) {
            e.restartSection(s);
            e.completeLayoutRun();
        }
        while (!e.opQueue.empty()) e.executeFrontOp();
        e.completeLayoutRun();
        e.caret.line = -1;
        e.relocateCaret();
        idleUntilDone(e);
    }

    // Idle passes until the idle task is gone; the passes run.
    int idleUntilDone(int limit = 100000) { return idleUntilDone(*editor, limit); }
    int idleUntilDone(qDocEditor& e, int limit = 100000) {
        int passes = 0;
        while (e.idleRegistered && passes < limit) {
            app().runIdlePasses(1);
            ++passes;
        }
        return passes;
    }

    static kit::Application& app() { return *kit::Application::instance(); }
    int beeps() const { return kit::beepCount() - beeps0; }

    int para(int k) { return editor->mainTextStart() + k; }

    kit::ManualClock manual{0};
    std::unique_ptr<kit::ScopedClock> clock_;
    kit::FaceList faces{{"Times New Roman", "Arial", "Symbol", "Courier New"}};
    kit::RecordingDisplay screen{kit::displaykind::window, 96, 1000, 1000};
    qDocOptions options;
    RecordingSink sink;
    std::unique_ptr<kit::ChildWindow> child;
    std::unique_ptr<LoggingEditor> editor;
    int beeps0 = 0;
};

}  // namespace doctest
