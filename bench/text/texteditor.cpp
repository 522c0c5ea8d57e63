// The text editor on a 10 MB file (200,000 lines) in an offscreen window,
// beside Qt's QPlainTextEdit holding the same text: keystrokes in the
// middle of the file, each painted at once; page-downs, each painted; and
// (the editor only) a Replace All of a frequent word. Each figure is per
// second of wall time, painting included; both widgets get their pending
// window events handled after every action, so both reach the screen.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "bench/brief.h"
#include "bench/kit_main.h"
#include "bench/text_file.h"
#include "core/streams/stream.h"
#include "kit/system/application.h"
#include "kit/window/mdi.h"
#include "text/editor/texteditor.h"

namespace {

using benchtext::fileLines;
using benchtext::textFile;

kit::Application* application() { return kit::Application::instance(); }

// A shown 1000 x 800 frame with an editor filling it, holding the file.
struct EditorWindow {
    kit::FrameWindow frame{"bench"};
    std::unique_ptr<qTextEditor> editor;

    EditorWindow() {
        frame.move(0, 0, 1000, 800);
        frame.show(kit::showcmd::normal);
        editor = std::make_unique<qTextEditor>(frame, 0, 0);
        editor->placeToFill();
        editor->show();
        application()->pumpEvents();
        editor->setFocus();
        application()->pumpEvents();
        application()->runIdlePasses(1);
        qFileStream in(textFile().c_str(), 'r');
        editor->loadText(in);
        editor->syncLineCount();
        editor->invalidate(true);
        editor->update();
        application()->pumpEvents();
    }
};

// Keystrokes in the middle of the file: a letter typed and painted, and
// every 60 letters the caret to the start of the next line.
void BM_EditorKeystrokes(benchmark::State& state) {
    EditorWindow w;
    w.editor->placeCaret(fileLines / 2, 0);
    int typed = 0;
    for (auto _ : state) {
        w.editor->typeChar('k');
        if (++typed % 60 == 0) {
            w.editor->caretDown();
            w.editor->caretToLineStart();
        }
        application()->pumpEvents();
    }
    state.counters["keystrokes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EditorKeystrokes)->Iterations(benchbrief::pick(10000, 100))->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_EditorPageDown(benchmark::State& state) {
    EditorWindow w;
    for (auto _ : state) {
        w.editor->pageDown();
        application()->pumpEvents();
    }
    state.counters["repaints/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EditorPageDown)->Iterations(benchbrief::pick(1000, 20))->Unit(benchmark::kMicrosecond)->UseRealTime();

// Replace All of "beta" (about one word in nine, some 215,000 hits): one
// replacement per idle pass.
void BM_EditorReplaceAll(benchmark::State& state) {
    long long replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EditorWindow w;
        w.editor->placeCaret(0, 0);
        state.ResumeTiming();
        w.editor->startReplaceAll("beta", "BETA", 1, 1, 0);
        long long passes = 0;
        while (w.editor->replaceAllActive) passes += application()->runIdlePasses(1);
        replaced += passes - 1;
        application()->pumpEvents();
        state.PauseTiming();
        w.editor.reset();
        state.ResumeTiming();
    }
    state.counters["replacements/s"] = benchmark::Counter(double(replaced), benchmark::Counter::kIsRate);
    state.counters["replacements"] = double(replaced) / double(state.iterations());
}
BENCHMARK(BM_EditorReplaceAll)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Qt's plain-text widget with the same text and the same window.
struct QtWindow {
    QPlainTextEdit edit;

    QtWindow() {
        std::ifstream in(textFile(), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        std::string text = all.str();
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        edit.setFont(QFont("Liberation Mono", 10));
        edit.resize(1000, 800);
        edit.setPlainText(QString::fromLatin1(text.data(), qsizetype(text.size())));  // 1252 = Latin-1 here
        edit.show();
        edit.setFocus();
        QApplication::processEvents();
    }
    void key(int k, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(&edit, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(&edit, &release);
    }
};

void BM_QPlainTextEditKeystrokes(benchmark::State& state) {
    QtWindow w;
    QTextCursor c(w.edit.document()->findBlockByNumber(fileLines / 2));
    w.edit.setTextCursor(c);
    int typed = 0;
    for (auto _ : state) {
        w.key(Qt::Key_K, "k");
        if (++typed % 60 == 0) {
            w.key(Qt::Key_Down);
            w.key(Qt::Key_Home);
        }
        QApplication::processEvents();
    }
    state.counters["keystrokes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QPlainTextEditKeystrokes)->Iterations(benchbrief::pick(10000, 100))->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_QPlainTextEditPageDown(benchmark::State& state) {
    QtWindow w;
    for (auto _ : state) {
        w.key(Qt::Key_PageDown);
        QApplication::processEvents();
    }
    state.counters["repaints/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QPlainTextEditPageDown)->Iterations(benchbrief::pick(1000, 20))->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
