// The shell's tests: the real main frame, program windows and executor,
// offscreen, with listings assembled into a folder of each test's own, a
// settings folder of its own, commands sent by id, idle passes run by the
// test and a clock that steps on every reading.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/bars/progbar.h"
#include "app/bars/statusbar.h"
#include "app/base/commands.h"
#include "app/base/views.h"
#include "app/files/docfile.h"
#include "app/frame/docview.h"
#include "app/frame/mainframe.h"
#include "app/program/inputeditor.h"
#include "app/program/program.h"
#include "app/services/appglobals.h"
#include "core/streams/stream.h"
#include "document/body/docmodel.h"
#include "interp/module/module.h"
#include "interp/module/moduletree.h"
#include "interp/run/executor.h"
#include "interp/module/function.h"
#include "kit/dialogs/message.h"
#include "kit/system/application.h"
#include "kit/system/clock.h"
#include "kit/system/system.h"
#include "kit/testing.h"
#include "kit/window/clipboard.h"
#include "tests/kit/window_fixture.h"
#include "tools/listing/listing.h"
#include "values/value/qdata.h"

namespace shelltest {

// A clock that moves on by `step` milliseconds each time it is read, so a
// time slice ends after a fixed number of statement boundaries.
class SteppingClock final : public kit::Clock {
public:
    explicit SteppingClock(kit::Millis step = 1) : step_(step) {}
    kit::Millis now() const override { return now_ += step_; }
    void sleep(kit::Millis ms) override { now_ += ms; }

private:
    mutable kit::Millis now_ = 1000;
    kit::Millis step_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The real parts of a variable's elements: one for a scalar, the first
// dimension's for an array; none without a value.
inline std::vector<double> values(const qVar* v) {
    std::vector<double> out;
    if (!v || !v->value) return out;
    const std::uint32_t n = v->dimCount == 0 ? 1 : v->dims[0];
    for (std::uint32_t i = 0; i < n; ++i) out.push_back(static_cast<double>(v->value->getRealAt(i)));
    return out;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The test's own folder, made anew (no trailing separator).
inline std::string freshFolder() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "shell" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A program of a main body: the variables, then the ops between the
// statement lines the caller writes.
inline std::string mainProgram(const std::string& globals, const std::string& vars, const std::string& ops,
                               const std::string& prologue = "") {
    return prologue + "program\n" + globals + "  proc MAIN main\n" + vars + ops + "    END_BODY\n  endproc\nend\n";
}

// A loop that adds 1 .. n into s, a line per step, and prints each sum
// when `print` is set.
inline std::string sumProgram(int n, bool print) {
    return mainProgram("  global one real const = 1\n  global zero real const = 0\n  global limit real const = " +
                           std::to_string(n) + "\n",
                       "    var i real\n    var s real\n",
                       "    STATEMENT_LINE 0\n    PUSH_GLOBAL zero\n    ASSIGN i\n    PUSH_GLOBAL zero\n    ASSIGN s\n"
                       "top:\n    STATEMENT_LINE 1\n    PUSH_VAR i\n    PUSH_GLOBAL limit\n    CMP_LT\n"
                       "    JUMP_IF_FALSE done\n    STATEMENT_LINE 2\n    PUSH_GLOBAL one\n    ADD_STORE i\n"
                       "    PUSH_VAR i\n    ADD_STORE s\n" +
                           std::string(print ? "    PUSH_VAR i\n    PUSH_VAR s\n    PRINT_LINE 2\n" : "") +
                           "    JUMP top\ndone:\n    STATEMENT_LINE 3\n");
}

// The real document view with seams for tests: a test can make it answer
// busy, and it counts the urgent flags and the commands it was given.
class ProbeView final : public qDocumentView {
public:
    using qDocumentView::qDocumentView;
    bool isBusy() override { return forceBusy || qDocumentView::isBusy(); }
    bool onCommand(int id) override {
        ++commandCount;
        return qDocumentView::onCommand(id);
    }
    void setUrgent() override {
        ++urgentCount;
        qDocumentView::setUrgent();
    }
    void handleActivation(bool active) override {
        if (active) ++activationCount;
        qDocumentView::handleActivation(active);
    }
    // A test's look at the document right after each refresh of its bound
    // objects (they are checked, drawn and painted by then).
    void updateChangedObjects(bool redrawNow) override {
        qDocumentView::updateChangedObjects(redrawNow);
        if (afterObjectRefresh) afterObjectRefresh();
    }
    std::function<void()> afterObjectRefresh;
    bool forceBusy = false;
    int urgentCount = 0;
    int commandCount = 0;
    // The window's activations heard while this view was its active one.
    int activationCount = 0;
};

class ProbeViews final : public qDocumentViews {
protected:
    std::unique_ptr<qDocView> makeView(std::unique_ptr<qAppDocument> document) override {
        return std::make_unique<ProbeView>(std::move(document));
    }
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        setViewFactory(&probeViews);
        dir = freshFolder();
        config = std::make_unique<kit::PrivateConfigFolder>();
        clockScope = std::make_unique<kit::ScopedClock>(clock);
    }

    void TearDown() override {
        frame.reset();
        kittest::settle();
        answerQuit();
        clockScope.reset();
        config.reset();
        kit::setAvailableMemoryForTesting(-1);
        setViewFactory(nullptr);
    }

    kit::Application& app() { return *kit::Application::instance(); }

    // A quit asked for by Exit or a failed start-up is answered as pelmor's
    // main answers it, by a message loop that returns at once: left standing,
    // it would hold back every later idle pass.
    void answerQuit() {
        app().quit();
        app().run();
    }

    // The frame as pelmor's main makes it (`unnamable`: the bytes of a
    // command line with no Windows-1252 form, see commandLineOf).
    qMain& startFrame(const std::string& commandLine = "", const std::string& unnamable = "") {
        // One frame at a time: the services are the application's.
        frame.reset();
        kittest::settle();
        answerQuit();
        frame = std::make_unique<qMain>(commandLine, unnamable);
        kittest::settle();
        return *frame;
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    // A document view's document saved as a document file in the test's
    // folder; the file's path.
    std::string save(qDocView* d, const std::string& name) {
        const std::string file = path(name);
        qFileStream out(file.c_str(), 'w');
        EXPECT_EQ(docfile::writeDocumentFile(out, d->model()), 1);
        EXPECT_TRUE(out.close());
        return file;
    }

    // Assembles a listing into the test's folder; the file's path.
    std::string assemble(const std::string& name, const std::string& listing) {
        const std::string file = path(name);
        std::string error;
        EXPECT_TRUE(tools::assembleListing(listing, file, error)) << error;
        return file;
    }

    // Opens a file in a program window as the Open dialog does; the new
    // active window (null when it failed).
    // The documents have laid out what they were opened with, as after the
    // moment a person takes to reach for Run.
    qProgram* open(const std::string& file, bool quiet = false) {
        if (!frame->openProgram(file, false, quiet)) return nullptr;
        kittest::settle();
        qProgram* p = frame->activeProgram();
        if (p) settleDocuments(*p);
        return p;
    }

    // One turn of the event loop: what is posted (the documents' repaints
    // among it) is handled, then one idle pass runs.
    void idlePass() {
        app().pumpEvents();
        app().runIdlePasses(1);
    }

    // Idle passes until neither document has layout work or queued
    // operations left (at most `limit` passes).
    void settleDocuments(qProgram& p, int limit = 10000) {
        auto busy = [&p] {
            return (p.report() && p.report()->isBusy()) || (p.draft() && p.draft()->isBusy());
        };
        for (int i = 0; i < limit && busy(); ++i) idlePass();
        kittest::settle();
    }

    // Runs idle passes (and what they post) until the window's run is over
    // (nothing executing, paused or waiting), at most `limit` passes; the
    // passes run.
    int runToRest(qProgram& p, int limit = 100000) {
        int passes = 0;
        while (passes < limit) {
            idlePass();
            ++passes;
            const qProgram::RunState& s = p.runState();
            if (!s.executing && !s.requestPending && !(s.paused && s.runRequested)) break;
        }
        kittest::settle();
        return passes;
    }

    void passes(int n) {
        for (int i = 0; i < n; ++i) idlePass();
        kittest::settle();
    }

    // A command by id, as the menu sends it to the frame (which passes what
    // it does not take to the active program window).
    void send(int id) {
        frame->sendCommand(id, 0);
        kittest::settle();
    }

    static qVar* mainVar(qProgram& p, const char* name) {
        return p.tree()->code()->mainBody()->variableByName(name, false);
    }
    static double real(qProgram& p, const char* name) {
        qVar* v = mainVar(p, name);
        return v && v->value ? static_cast<double>(v->value->getReal()) : -12345.0;
    }
    static ProbeView& probe(qDocView* d) { return dynamic_cast<ProbeView&>(*d); }
    static qAppDocument& document(qDocView* d) { return probe(d).document(); }
    static qEditor& inputEditor(qInputView* v) { return dynamic_cast<qInputEditorView&>(*v).editor(); }
    // The input file's text replaced as a person does it: everything
    // selected and the lines pasted over it (the text is then modified).
    static void pasteInput(qInputView* v, const std::vector<std::string>& lines) {
        kit::MemoryClipboard clip;
        kit::ScopedClipboard use(clip);
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
        clip.setText(text);
        qEditor& e = inputEditor(v);
        e.selectAll();
        e.paste();
    }
    static std::vector<std::string> inputLines(qInputView* v) {
        qEditor& e = inputEditor(v);
        std::vector<std::string> lines;
        for (int i = 0; i < e.lineCount(); ++i) {
            const qEditLine* line = e.lineRecord(i);
            lines.emplace_back(line->text, static_cast<std::size_t>(line->length));
        }
        return lines;
    }

    std::string dir;
    SteppingClock clock;
    std::unique_ptr<kit::PrivateConfigFolder> config;
    std::unique_ptr<kit::ScopedClock> clockScope;
    std::unique_ptr<qMain> frame;
    ProbeViews probeViews;
};

}  // namespace shelltest
