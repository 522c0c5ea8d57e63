// Random edits through the store's slots against a reference that holds the
// text as strings and applies the same rules (limits, trimming, splitting),
// with one snapshot per closed step for undo and redo. The seed is in every
// failure message; PELMOR_TEXT_MODEL_STEPS sets a longer run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "store_helpers.h"

namespace {

// The reference: the store's editing rules on a vector of strings. `recorded`
// tells whether an operation would leave a record in the history.
struct Reference {
    // runModel fills these by position, so their order matters; t has to stay the fifth member.
    int trim, split, maxLen, maxLines;
    Lines t;
    // Not cleared in here: runModel clears it before each edit and reads it afterwards. An edit
    // that answers 0 can still set it, as inserting a line with too long text does.
    bool recorded = false;
    int tooLong = 0, tooMany = 0;

    int count() const { return int(t.size()); }
    int len(int l) const { return int(t[l].size()); }
    void trimLine(int l) {
        if (trim)
            while (!t[l].empty() && t[l].back() == ' ') t[l].pop_back();
    }
    // Answers how many blanks were cut off, 0 when trim is off, so insertRecorded can take them
    // from its count.
    int trimmed(int l) {
        int before = len(l);
        trimLine(l);
        return before - len(l);
    }

    int insertLine(int line, const char* text, int n) {
        if (line < 0) return 0;
        if (count() >= maxLines) return ++tooMany, 0;
        if (line > count()) return 0;
        t.insert(t.begin() + line, std::string());
        recorded = true;
        if (!text || !text[0] || n <= 0) return 1;
        if (n > maxLen) return ++tooLong, 0;
        std::string s(text, n);
        if (split && s.back() == '\n') s.pop_back();
        t[line] = s;
        trimLine(line);
        return 1;
    }
    int insertLineAfter(int line, const char* text, int n) { return line < 0 ? 0 : insertLine(line + 1, text, n); }

    // Callers check the length limit. The gap up to col is filled with blanks first, and n only
    // decides whether anything remains to record: a blank put at column 5 of "abc" gives n = 1 - 3
    // = -2, the trimmed line is "abc" again and nothing is recorded.
    int insertRecorded(int line, int col, const std::string& s) {
        int old = len(line);
        if (col > old) t[line].append(col - old, ' ');
        t[line].insert(col, s);
        int n = int(s.size());
        if (trim && col >= old) n -= trimmed(line);
        else if (col > old) n += col - old;
        if (n > 0) recorded = true;
        return 1;
    }
    // The new line is added first, so a refusal at the line limit leaves the old line whole. The
    // tail is copied before resize cuts it off; a col at or past the end adds just the empty line.
    int splitTail(int line, int col) {
        int l = len(line);
        if (!insertLineAfter(line, nullptr, 0)) return 0;
        if (col >= l) return 1;
        t[line + 1] = t[line].substr(col);
        trimLine(line + 1);
        t[line].resize(col);
        trimLine(line);
        return 1;
    }
    int insertChar(int line, int col, char c) {
        if (line < 0 || col < 0 || line > count()) return 0;
        bool sp = split && c == '\n';
        // An LF here adds an empty line and its column is ignored, so after the last line a column
        // past the limit is not reported.
        if (sp && (col == 0 || line == count())) return insertLine(line, nullptr, 0);
        // Past the limit after the last line: refused before a line is added.
        if (line == count() && col >= maxLen) return ++tooLong, 0;
        if (line == count() && !insertLine(line, nullptr, 0)) return 0;
        if (sp) return splitTail(line, col);
        // The gap counts towards the length: on a line of 3 characters with a limit of 12, column
        // 11 is accepted and makes 12, column 12 is refused.
        if (std::max(col, len(line)) >= maxLen) return ++tooLong, 0;
        return insertRecorded(line, col, std::string(1, c));
    }
    int insertChars(int line, int col, std::string s) {
        if (s.empty() || s[0] == 0) return 0;
        if (s.size() == 1) return insertChar(line, col, s[0]);
        if (line < 0 || col < 0 || line > count()) return 0;
        bool lf = split && s.back() == '\n';
        // The LF becomes the end of the new line and is left out of the text. insertLine strips
        // one more if it finds one, so "a\n\n" also gives the line "a".
        if (lf && col == 0) return insertLine(line, s.data(), int(s.size()) - 1);
        if (line == count()) {
            if (lf) s.pop_back(), lf = false;
            if (col == 0) return insertLine(line, s.data(), int(s.size()));
            if (col + int(s.size()) > maxLen) return ++tooLong, 0;
            if (!insertLine(line, nullptr, 0)) return 0;
        }
        // Splitting comes first, so the limit below is tested against what stays before col and
        // not the whole line. If the text is refused then, the answer is 0 but the split remains.
        if (lf) {
            s.pop_back();
            if (!splitTail(line, col)) return 0;
        }
        if (std::max(col, len(line)) + int(s.size()) > maxLen) return ++tooLong, 0;
        return insertRecorded(line, col, s);
    }
    int replaceChar(int line, int col, char c) {
        if (line < 0 || col < 0) return 0;
        if (line >= count() || col >= len(line)) return insertChar(line, col, c);
        recorded = true;
        // With splitting on, an LF leaves the old character in place, yet the operation counts as
        // recorded and answers 1.
        if (!(split && c == '\n')) t[line][col] = c;
        trimLine(line);
        return 1;
    }
    void deleteLine(int line) {
        if (line < 0 || line >= count()) return;
        t.erase(t.begin() + line);
        recorded = true;
    }
    // Moves the next line, without its first from characters, to the end of this one; col may lie
    // past the end but never cuts into the line. An empty line with col and from 0 is simply
    // deleted, and so is a next line with nothing left to move, both ahead of the length test.
    int joinLines(int line, int col, int from) {
        if (line < 0 || col < 0 || from < 0 || line >= count() - 1) return 0;
        int l1 = len(line), l2 = len(line + 1);
        if (l1 == from && col == from) return deleteLine(line), 1;
        if (l2 == from) return deleteLine(line + 1), 1;
        if (from > l2) return 0;
        col = std::max(col, l1);
        if ((l2 - from) + col > maxLen) return ++tooLong, 0;
        insertRecorded(line, col, t[line + 1].substr(from));
        deleteLine(line + 1);
        return 1;
    }
    int deleteChars(int line, int col, int n) {
        if (n <= 0 || line < 0 || col < 0 || line >= count()) return 0;
        bool last = line == count() - 1;
        int l = len(line);
        if (last && l > 0 && col >= l) return 0;
        if (col < l) {
            t[line].erase(col, std::min(n, l - col));
            recorded = true;
            trimLine(line);
        }
        // Reaching past the end takes one line end, however large n is. l is the length before the
        // erase; the shortened line would be passed far too early. On the last line there is
        // nothing to join: removing 3 characters from column 1 of "abc" leaves "a" and answers 0,
        // while a line emptied this way is removed and answers 1.
        if (std::int64_t(col) + n > l) {
            if (last && len(line) == 0) return deleteLine(line), 1;
            // The join is at the column of the deletion, not at the trimmed end: deleting 2 from
            // column 2 of "a b" leaves "a", and the next line follows after one blank.
            return joinLines(line, col, 0);
        }
        return 1;
    }
    int deleteRange(int line1, int col1, int line2, int col2) {
        if (line1 < 0 || line1 >= count() || line2 < line1) return 0;
        line2 = std::min(line2, count());
        if (line1 == line2) {
            // A col2 past the length means the line end is in the range, so the line goes as a
            // whole.
            if (col1 <= 0 && col2 > len(line1)) return deleteLine(line1), 1;
            if (col1 < col2) return deleteChars(line1, std::max(col1, 0), col2 - std::max(col1, 0));
            return 0;
        }
        int first = line1;
        if (col1 > 0) {
            // The count ends exactly at the line's end, so deleteChars does not join here; the
            // join waits until the lines between are gone.
            if (col1 < len(line1)) deleteChars(line1, col1, len(line1) - col1);
            first = line1 + 1;
        }
        // A col2 past the end takes all of line2. That can make line2 count() + 1, which the min
        // below cuts back.
        if (col2 > (line2 < count() ? len(line2) : 0)) col2 = 0, ++line2;
        int left = std::max(0, std::min(line2, count()) - first);
        // Bottom up, so the numbers of the lines still to delete do not shift.
        for (int i = first + left - 1; i >= first; --i) deleteLine(i);
        if (col2 > 0) deleteChars(first, 0, col2);
        if (col1 > 0) return joinLines(line1, col1, 0);
        return 1;
    }
    // Breaks the text at every LF, whatever split says. Middle pieces go in as whole lines and the
    // last one at column 0 of the line that follows. A refusal ends it and leaves the earlier
    // pieces in.
    int insertText(int line, int col, const std::string& text) {
        std::size_t end = text.find('\n');
        std::string first = text.substr(0, end);
        if (!first.empty() && !insertChars(line, col, first)) return 0;
        if (end == std::string::npos) return 1;
        int at = line + 1;
        std::size_t p = end + 1;
        for (;;) {
            std::size_t e = text.find('\n', p);
            if (e == std::string::npos) {
                if (p == text.size()) return 1;
                return insertChars(at, 0, text.substr(p));
            }
            if (!insertLine(at, text.data() + p, int(e - p))) return 0;
            ++at;
            p = e + 1;
        }
    }
};

// The history of the reference: one snapshot per step, the last step open
// until a separator closes it.
struct History {
    // snaps[0] is the text before the oldest step and snaps[k] the current one; entries above k
    // can be redone.
    std::vector<Lines> snaps;
    int k = 0;
    bool lastOpen = false;

    int n() const { return int(snaps.size()) - 1; }
    void edited(const Lines& text) {
        // The open step is the last one, so it goes with the steps cut off and the edit starts a
        // new one.
        if (k < n()) snaps.resize(k + 1), lastOpen = false;
        if (k == n() && lastOpen && k > 0) {
            snaps[k] = text;
        } else {
            snaps.push_back(text);
            ++k;
            lastOpen = true;
        }
    }
    int beginStep() {
        if (k == n() && lastOpen && k > 0) return lastOpen = false, 1;
        return 0;
    }
    // With all steps undone, the later ones build on the one dropped, so all go and the current
    // text is the new base. Otherwise the text after the oldest step becomes the base: three steps
    // at k = 2 become two at k = 1.
    void dropOldest(const Lines& text) {
        if (n() == 0) return;
        if (k == 0) {
            snaps = {text};
            lastOpen = false;
            return;
        }
        snaps.erase(snaps.begin());
        --k;
        if (n() == 0) lastOpen = false;
    }
};

// No NUL is ever made, so passing c_str() to insertText loses nothing.
std::string randomText(std::mt19937& rng, int maxLen) {
    static const char plain[] = {' ', '\n', '\xff', 'a', 'b', 'c', ' ', 'x'};
    int n = int(rng() % unsigned(maxLen + 1));
    std::string s;
    for (int i = 0; i < n; ++i) s += rng() % 5 == 0 ? char(128 + rng() % 128) : plain[rng() % sizeof plain];
    return s;
}

struct Setting {
    const char* name;
    int trim, split;
    bool recording;
};

void runModel(const Setting& setting, unsigned seed, int steps) {
    std::mt19937 rng(seed);
    CountingStore store(setting.trim, setting.split);
    // Small limits, so that random edits run into them.
    const int maxLen = 12, maxLines = 9;
    store.setMaxLineLength(maxLen);
    store.setMaxLines(maxLines);
    if (!setting.recording) store.undoRecorder()->suspendRecording();
    Reference ref{setting.trim, setting.split, maxLen, maxLines, {}};
    History history;
    history.snaps = {Lines{}};

    for (int step = 0; step < steps; ++step) {
        std::string what;
        int action = int(rng() % 20);
        int got = 0, want = 0;
        // Gives lines from 0 to over past the count, and now and then one less, which can be -1.
        // col below reaches 14, two past the limit.
        auto pos = [&](int over) { return int(rng() % unsigned(ref.count() + over + 1)) - (rng() % 16 == 0); };
        auto col = [&] { return int(rng() % unsigned(maxLen + 3)) - (rng() % 16 == 0); };
        if (action < 13) {
            ref.recorded = false;
            int kind = int(rng() % 10);
            int l = pos(1), c = col();
            std::string s = randomText(rng, kind == 9 ? 14 : 5);
            char ch = s.empty() ? '\n' : s[0];
            what = "edit " + std::to_string(kind) + " at " + std::to_string(l) + "," + std::to_string(c) + " " +
                   show({s});
            switch (kind) {
                case 0: got = store.insertChar(l, c, ch), want = ref.insertChar(l, c, ch); break;
                case 1: got = store.insertChars(l, c, s.data(), int(s.size())), want = ref.insertChars(l, c, s); break;
                case 2:
                    got = store.insertLine(l, s.data(), int(s.size())), want = ref.insertLine(l, s.data(), int(s.size()));
                    break;
                case 3:
                    got = store.insertLineAfter(l, s.data(), int(s.size()));
                    want = ref.insertLineAfter(l, s.data(), int(s.size()));
                    break;
                case 4: got = store.replaceChar(l, c, ch), want = ref.replaceChar(l, c, ch); break;
                case 5: {
                    int n = int(rng() % 4);
                    got = store.deleteChars(l, c, n), want = ref.deleteChars(l, c, n);
                    break;
                }
                case 6: store.deleteLine(l), ref.deleteLine(l); break;
                case 7: got = store.joinLines(l, c, 0), want = ref.joinLines(l, c, 0); break;
                case 8: {
                    int l2 = l + int(rng() % 3), c2 = col();
                    what += " to " + std::to_string(l2) + "," + std::to_string(c2);
                    got = store.deleteRange(l, c, l2, c2), want = ref.deleteRange(l, c, l2, c2);
                    break;
                }
                case 9: got = store.insertText(l, c, s.c_str()), want = ref.insertText(l, c, s.c_str()); break;
            }
            // An edit made of several operations is still one snapshot, and one that answers 0 is
            // kept too if it recorded something.
            if (setting.recording && ref.recorded) history.edited(ref.t);
        } else if (action < 15) {
            what = "beginStep";
            got = store.beginStep();
            want = setting.recording ? history.beginStep() : 0;
        } else if (action < 17) {
            int n = 1 + int(rng() % 3);
            what = "undo x" + std::to_string(n);
            for (int i = 0; i < n; ++i) {
                store.undo();
                // The store's answer to undo is not compared; the text and canUndo below show its
                // effect. The reference's report counters stay as they are, so a report during the
                // replay fails the step.
                if (history.k > 0) ref.t = history.snaps[--history.k];
            }
        } else if (action < 19) {
            int n = 1 + int(rng() % 3);
            what = "redo x" + std::to_string(n);
            for (int i = 0; i < n; ++i) {
                store.redo();
                if (history.k < history.n()) ref.t = history.snaps[++history.k];
            }
        } else {
            what = "dropOldestStep";
            store.dropOldestStep();
            history.dropOldest(ref.t);
        }
        std::string where = std::string(setting.name) + " seed " + std::to_string(seed) + " step " +
                            std::to_string(step) + " (" + what + ")";
        ASSERT_EQ(got, want) << where;
        ASSERT_EQ(show(linesOf(store)), show(ref.t)) << where;
        ASSERT_EQ(store.canUndo(), history.k > 0 ? 1 : 0) << where;
        ASSERT_EQ(store.canRedo(), history.k < history.n() ? 1 : 0) << where;
        ASSERT_EQ(store.tooLong, ref.tooLong) << where;
        ASSERT_EQ(store.tooMany, ref.tooMany) << where;
        ASSERT_EQ(store.noMemory, 0) << where;
        ASSERT_TRUE(indexIsSound(*store.lineIndex())) << where;
    }
}

int modelSteps() {
    const char* env = std::getenv("PELMOR_TEXT_MODEL_STEPS");
    // A value that is not a number reads as 0 and runs one step.
    return env ? std::max(1, std::atoi(env)) : 3000;
}

class TextStreamModel : public ::testing::TestWithParam<Setting> {};

TEST_P(TextStreamModel, RandomEditsUndoAndRedoMatchTheReference) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        runModel(GetParam(), seed, modelSteps());
        // A failed ASSERT in runModel leaves only that function, so the loop has to stop by
        // itself.
        if (HasFatalFailure()) return;
    }
}

// Test names allow no spaces; the first four letters give text, docu and equa, which must stay
// distinct.
INSTANTIATE_TEST_SUITE_P(Settings, TextStreamModel,
                         ::testing::Values(Setting{"text editor", 1, 1, true}, Setting{"document editor", 0, 1, true},
                                           Setting{"equation writer", 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name).substr(0, 4); });

}  // namespace
