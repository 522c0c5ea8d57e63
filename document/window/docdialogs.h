// The document window's Find and Go to Page dialogs, and the find
// parameters they keep for the whole application: the find text, Match
// Whole Word Only, Match Case and the direction (the id of the chosen
// button, 104 Up or 105 Down). Each text control takes at most 256
// characters. The dialogs are centred on the screen with the whole text of
// their text control selected, and run modally.
#pragma once

#include <string>

namespace kit {
class Window;
}

namespace docfind {
constexpr int up = 104;
constexpr int down = 105;
}  // namespace docfind

struct qDocFindParams {
    std::string findText;
    int wholeWord = 0;
    int matchCase = 0;
    int direction = docfind::down;
};

// The application's one set of find parameters, empty at start-up.
qDocFindParams& docFindParams();

// "Find": 101 the text, 102 "Match &Whole Word Only", 103 "Match &Case",
// 104 "&Up" / 105 "&Down" under "Direction"; OK (1) stores the controls in
// the find parameters. A non-empty initial text replaces the remembered
// one first. Answers 1 for OK, 0 for Cancel.
int runFindDialog(kit::Window* owner, const std::string& initialText = {});

// "Go to Page": "Enter page number:" and the text control 121, starting
// with `initialText`; after OK *text holds what was typed. Answers 1 for OK,
// 0 for Cancel.
int runGotoPageDialog(kit::Window* owner, const std::string& initialText, std::string* text);
