// Undo and Redo through the input-file view, over random sequences of what a
// user does: typing in insert and overwrite mode, the Tab key, Delete,
// Backspace, Enter, pastes, Delete Line (on the last line too), selections
// and caret moves, on files whose lines end in blanks and tabs, with and
// without a last line end; some files hold a line longer than the view's
// limit, which the view shows as pieces and saves as one line.
//
// The view's ring of steps says which state each Undo or Redo goes to; the
// test remembers the file as it stood at every step of the ring. After every
// Undo the file saved is the file before the edit the Undo took back, after
// every Redo the file after the edit it made again: lines, blanks, tabs,
// line ends, the pieces of a long line joined and a missing last line end.
// An Undo straight after an edit takes that edit back: each editing action
// is one step. A sequence that goes wrong is reported once, with its seed
// and the actions since its file was loaded, and the next sequence starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/streams/stream.h"
#include "input_view_fixture.h"
#include "text/commands/ids.h"
#include "text/store/opmanager.h"

namespace {

constexpr unsigned sequences = 100;
// Of them, every this many starts from a file with a line longer than the
// view's limit (they take longer: the file is saved after every action).
constexpr unsigned longLineEvery = 20;
constexpr int actionsPerSequence = 60;

// Bytes as a C string literal, for the failure messages; the middle of a
// long line is given by its length.
std::string quoted(const std::string& bytes) {
    std::string s = "\"";
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (i == lineStart + 40) {
            const std::size_t end = std::min(bytes.find('\n', i), bytes.size());
            if (end - i > 80) {
                s += "<" + std::to_string(end - i - 40) + " bytes>";
                i = end - 40;
            }
        }
        if (c == '\n') {
            s += "\\n";
            lineStart = i + 1;
        } else if (c == '\r') {
            s += "\\r";
        } else if (c == '\t') {
            s += "\\t";
        } else {
            s += c;
        }
    }
    return s + "\"";
}

class InputUndoProperty : public InputViewTest {
protected:
    const std::string path = ::testing::TempDir() + "/input_undo_property.txt";

    void load(const std::string& bytes) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        editor->clearAll();
        qFileStream in(path.c_str(), 'r');
        ASSERT_EQ(editor->loadText(in), 1);
    }

    // The file as a save would write it now. The store's own save, so that
    // looking does not close the view's open step.
    std::string saved() {
        {
            qFileStream out(path.c_str(), 'w');
            EXPECT_EQ(editor->qTextStream::saveText(out), 1);
            EXPECT_TRUE(out.close());
        }
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A view step is open and the store has kept nothing for it yet: the
    // next step boundary drops it.
    bool openStepIsEmpty() {
        if (editor->undoSteps().stepClosed) return false;
        const qOpRecord* op = editor->undoRecorder()->ops().current();
        return !op || op->kind == opSeparator;
    }

    bool runSequence(unsigned seed);
};

// A line of 32,668 to 70,000 bytes, words between blanks and tabs: the
// view cuts it after a blank or tab into two or three pieces.
std::string randomLongLine(std::mt19937& random) {
    static const char* const words[] = {"ab", "x", "12", "9.5", "Z"};
    static const char* const gaps[] = {" ", " ", " ", "\t", "  "};
    const std::size_t length = 32668 + random() % (70000 - 32668 + 1);
    std::string line;
    while (line.size() < length) {
        line += words[random() % std::size(words)];
        line += gaps[random() % std::size(gaps)];
    }
    line.resize(length);
    return line;
}

std::string randomFile(std::mt19937& random, bool longLine) {
    static const char* const pieces[] = {"ab", "x", "12", "9.5", "\t", "\t", " ", "  ", "\t\t", "Z z"};
    const std::string end = random() % 2 ? "\r\n" : "\n";
    // A long line is never the last: a line after its pieces makes an edit
    // between them an edit in the middle of the text.
    const int lines = (longLine ? 2 : 1) + static_cast<int>(random() % (longLine ? 4 : 5));
    const int longAt = longLine ? static_cast<int>(random() % static_cast<unsigned>(lines - 1)) : -1;
    std::string file;
    for (int i = 0; i < lines; ++i) {
        const int n = static_cast<int>(random() % 5);
        if (i == longAt) file += randomLongLine(random);
        for (int k = 0; k < n; ++k) file += pieces[random() % std::size(pieces)];
        // Most lines end in blanks or a tab.
        if (random() % 3) file += random() % 3 ? std::string(1 + random() % 3, ' ') : std::string("\t ");
        if (i + 1 < lines || random() % 2) file += end;
    }
    return file;
}

std::string randomClipboard(std::mt19937& random) {
    static const char* const pieces[] = {"ab", "\t", " ", "  ", "X1\t9.5\t0.5", "\r\n", "\n", "\t\t", "q "};
    const int n = 1 + static_cast<int>(random() % 5);
    std::string text;
    for (int k = 0; k < n; ++k) text += pieces[random() % std::size(pieces)];
    return text;
}

bool InputUndoProperty::runSequence(unsigned seed) {
    std::mt19937 random(seed);
    // Half the sequences start in overwrite mode.
    host.insert = static_cast<int>(random() % 2);
    editor->clearSelection();
    const bool longLine = seed % longLineEvery == 0;
    const std::string file = randomFile(random, longLine);
    load(file);
    if (HasFatalFailure()) return false;
    editor->placeCaret(0, 0);

    qUndoRing& ring = editor->undoSteps();
    const int size = ring.lastIndex + 1;
    const auto prev = [&](int i) { return i == 0 ? ring.lastIndex : i - 1; };
    const auto next = [&](int i) { return i == ring.lastIndex ? 0 : i + 1; };
    // The file at every position of the ring (unknown where one action made
    // several steps: the states between them were never seen).
    std::vector<std::optional<std::string>> state(static_cast<std::size_t>(size));
    state[static_cast<std::size_t>(ring.current)] = saved();
    std::string log = "file " + quoted(file);
    // The file after the last action; and, when that action was one
    // editing action by itself (Delete Line, a paste over no selection) and
    // changed the file, the file before it: an Undo straight after gives it
    // back.
    std::string last = *state[static_cast<std::size_t>(ring.current)];
    std::optional<std::string> oneStepBefore;
    int forced = 0;

    for (int step = 0; step < actionsPerSequence; ++step) {
        const int beforeCurrent = ring.current;
        const bool emptyOpen = openStepIsEmpty();
        const bool typingOpen = !ring.stepClosed && !emptyOpen;
        const bool selected = editor->hasSelection();
        bool oneStep = false;
        std::string did;
        bool history = false;
        // Over a long line, picks 20-22 are edits among its pieces, and
        // 23-25 (or 20-22 when no pieces are left) are Undo too, so that it
        // reaches back over them.
        unsigned pick = random() % (longLine ? 26 : 20);
        // The rows of the long line's pieces: those still joined to the
        // next, and those a piece is joined to.
        std::vector<int> joinedRows, nextRows;
        for (int i = 0; longLine && i < editor->lineCount(); ++i) {
            const int row = i - editor->scroller->topLine;
            if (editor->lineRecord(i)->noLineEnd && i + 1 < editor->lineCount()) joinedRows.push_back(row);
            if (i > 0 && editor->lineRecord(i - 1)->noLineEnd) nextRows.push_back(row);
        }
        // After an edit among the pieces comes Undo, and half the time Redo.
        if (forced == 1) pick = 23;
        if (forced == 2) pick = 18;
        forced = forced == 1 && random() % 2 ? 2 : 0;
        if (pick >= 20 && pick < 23 && !joinedRows.empty()) {
            // An edit among the pieces: the caret to one of them, then Enter,
            // a paste with a line break or a selection to the row below
            // deleted in a piece joined to the next, or Delete Line of a
            // piece joined to the one before.
            static const char* const edits[] = {"<Enter>", "paste \"x\\r\\ny\"", "S-<Down> <Del>", "delete line"};
            const std::string edit = edits[random() % std::size(edits)];
            const std::vector<int>& rows = edit == "delete line" ? nextRows : joinedRows;
            const int c = static_cast<int>(random() % 16);
            const int r = rows[random() % rows.size()];
            did = "click(" + std::to_string(c) + "," + std::to_string(r) + ")";
            run(did);
            did += " " + edit;
            if (edit == "delete line") {
                oneStep = true;
                command(cmd::deleteLine);
            } else if (edit[0] == 'p') {
                clip.clear();
                clip.setText("x\r\ny");
                oneStep = true;
                command(cmd::paste);
            } else {
                run(edit);
            }
            forced = 1;
        } else if (pick < 2) {
            const int c = static_cast<int>(random() % 16), r = static_cast<int>(random() % 7);
            did = "click(" + std::to_string(c) + "," + std::to_string(r) + ")";
            run(did);
        } else if (pick < 4) {
            static const char* const moves[] = {"<Home>", "<End>", "<Up>", "<Down>", "<Left>", "<Right>",
                                                "C-<Home>", "C-<End>", "S-<Right>", "S-<Left>", "S-<Down>",
                                                "S-<End>", "S-<Home>"};
            did = moves[random() % std::size(moves)];
            run(did);
        } else if (pick < 7) {
            static const char letters[] = {'a', 'b', ' ', 'Z'};
            std::string typed;
            for (unsigned n = 1 + random() % 3; n > 0; --n) typed += letters[random() % std::size(letters)];
            did = "\"" + typed + "\"";
            run(did);
        } else if (pick < 12) {
            static const char* const keys[] = {"<Tab>", "<Ins>", "<Enter>", "<Del>", "<BS>"};
            did = keys[pick - 7];
            run(did);
        } else if (pick < 14) {
            const std::string text = randomClipboard(random);
            clip.clear();
            clip.setText(text);
            did = "paste " + quoted(text);
            oneStep = !selected;
            command(cmd::paste);
        } else if (pick < 15) {
            // Half of them on the last line, the caret at its end.
            did = "delete line";
            if (random() % 2) {
                run("C-<End>");
                did = "C-<End> " + did;
            }
            oneStep = true;
            command(cmd::deleteLine);
        } else if (pick < 18 || pick >= 20) {
            did = "undo";
            history = true;
            command(cmd::undo);
        } else {
            did = "redo";
            history = true;
            command(cmd::redo);
        }
        log += ", " + did;
        const std::string now = saved();
        const std::string previous = std::exchange(last, now);
        const int current = ring.current;
        const std::optional<std::string> undoGivesBack = std::exchange(oneStepBefore, std::nullopt);
        auto& at = state[static_cast<std::size_t>(current)];
        const auto mismatch = [&](const char* what, const std::string& expected) {
            ADD_FAILURE() << what << " (seed " << seed << ", action " << step + 1 << ")\n  expected "
                          << quoted(expected) << "\n  saved    " << quoted(now) << "\n  " << log;
            return false;
        };
        if (history) {
            if (!ring.canUndo() && !ring.canRedo()) {
                // The view dropped its history (the caret's step lay beyond
                // the text): the file now is where it starts again.
                state.assign(state.size(), std::nullopt);
                at = now;
                continue;
            }
            if (did == "undo" && undoGivesBack && now != *undoGivesBack)
                return mismatch("Undo straight after an editing action did not take it back", *undoGivesBack);
            if (!at)
                at = now;
            else if (*at != now)
                return mismatch(did == "undo" ? "Undo did not give back the file before the edit"
                                              : "Redo did not give back the file after the edit",
                                *at);
            continue;
        }
        // An edit: the steps it made run from the position before it (the
        // one before that when its open step had nothing and was dropped)
        // to the current one. A typing step open before it may have taken
        // the action's first characters before a new step began.
        const int base = emptyOpen ? prev(beforeCurrent) : beforeCurrent;
        const int made = (current - base + size) % size;
        if (made == 0 && !typingOpen && ring.stepClosed) {
            // No step: nothing may have changed.
            if (at && *at != now) return mismatch("an action outside any undo step changed the file", *at);
            at = now;
            continue;
        }
        if (made > 0 && typingOpen) state[static_cast<std::size_t>(base)].reset();
        for (int i = next(base); i != current; i = next(i)) state[static_cast<std::size_t>(i)].reset();
        at = now;
        if (oneStep && now != previous) oneStepBefore = previous;
        // A step the store has nothing for changed nothing.
        const auto& before = state[static_cast<std::size_t>(prev(current))];
        if (openStepIsEmpty() && made > 0 && before && *before != now)
            return mismatch("an edit the store kept nothing of changed the file", *before);
    }
    return true;
}

// The size of the run, sequences x actions, is named at the file's top:
// 100 x 60.
TEST_F(InputUndoProperty, UndoGivesBackTheFileBeforeTheEditAndRedoTheFileAfter) {
    int failed = 0;
    for (unsigned seed = 1; seed <= sequences; ++seed) {
        if (!runSequence(seed)) ++failed;
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(failed, 0) << "of " << sequences << " sequences";
}

}  // namespace
