/*
 * Builds the search dialogs from form controls bound directly to the variables they edit. Find and
 * Replace share one search state that outlives them, so each opens with what was last entered,
 * while a go-to dialog holds its own text. These run inside their constructors; the replacement
 * confirmation instead stays open and reports through flags that its user polls.
 */
#include "searchdialogs.h"

#include <cstdint>
#include <limits>

#include "text/editor/searchstate.h"

// Created at the first call and kept until the program ends, so the dialogs can bind controls to
// the addresses of its fields.
qSearchState& searchState() {
    static qSearchState state;
    return state;
}

namespace {

constexpr int textLimit = 256;

// The direction pair and the two check boxes that Find and Replace share,
// with their top at y.
void addOptions(kit::FormDialog& d, int y, int* wholeWord, int* matchCase, int* direction) {
    d.addCheckBox(102, {6, y, 100, 10}, "Match &Whole Word Only", wholeWord);
    d.addCheckBox(103, {6, y + 14, 100, 10}, "Match &Case", matchCase);
    d.addGroupBox(-2, {112, y - 4, 86, 28}, "Direction");
    d.addRadioButton(searchdir::up, {118, y + 8, 30, 10}, "&Up");
    d.addRadioButton(searchdir::down, {152, y + 8, 40, 10}, "&Down");
    d.bindRadioGroup({searchdir::up, searchdir::down}, direction);
}

// Centred over its owner, the first text selected, run.
void runCentred(kit::FormDialog& d, int firstText) {
    d.transferToControls();
    d.selectText(firstText, 0, 32767);
    d.focusControl(firstText);
    d.centerOverOwner();
    d.runModal();
}

}  // namespace

qFindDlg::qFindDlg(kit::Window* owner, std::string_view initialText) : FormDialog(owner, 262, 62) {
    qSearchState& s = searchState();
    // Stored before the controls are filled, since the edit line shows this field.
    if (!initialText.empty()) s.findText = initialText;
    setTitle("Find");
    addStaticText(-1, {6, 8, 44, 8}, "Find What:");
    addEditLine(101, {52, 6, 146, 12}, &s.findText, textLimit);
    addOptions(*this, 30, &s.findWholeWord, &s.findMatchCase, &s.findDirection);
    addPushButton(1, {206, 6, 50, 14}, "OK", true);
    addPushButton(2, {206, 24, 50, 14}, "Cancel");
    runCentred(*this, 101);
}

qRepDlg::qRepDlg(kit::Window* owner, std::string_view findText, const char* replaceText)
    : FormDialog(owner, 262, 96) {
    qSearchState& s = searchState();
    if (!findText.empty()) s.replaceWhat = findText;
    if (s.replaceWhat.empty()) s.replaceWhat = s.findText;
    // Null keeps the remembered replacement, while an empty string replaces it with nothing.
    if (replaceText) s.replaceWith = replaceText;
    // The state outlives the dialog, so without this reset an earlier Replace All would still
    // apply when the user picks Replace.
    s.replaceAll = 0;
    setTitle("Replace");
    addStaticText(-1, {6, 8, 54, 8}, "Replace What:");
    addEditLine(106, {62, 6, 136, 12}, &s.replaceWhat, textLimit);
    addStaticText(-3, {6, 26, 54, 8}, "Replace With:");
    addEditLine(107, {62, 24, 136, 12}, &s.replaceWith, textLimit);
    addCheckBox(108, {6, 44, 100, 10}, "&Verify Before Replace", &s.verifyBeforeReplace);
    addOptions(*this, 62, &s.replaceWholeWord, &s.replaceMatchCase, &s.replaceDirection);
    addPushButton(1, {206, 6, 50, 14}, "&Replace", true);
    addPushButton(109, {206, 24, 50, 14}, "Replace &All");
    addPushButton(2, {206, 42, 50, 14}, "Cancel");
    setHandler(109, [this] {
        searchState().replaceAll = 1;
        ok();
    });
    runCentred(*this, 106);
}

qRepMsgDlg::qRepMsgDlg(kit::Window* owner) : FormDialog(owner, 166, 36) {
    // The question is asked in the body too: the caption may be cut short
    // or not shown, and it says "Replacing" while the user is elsewhere.
    setTitle(question);
    addStaticText(questionId, {6, 4, 154, 8}, question);
    addPushButton(yesButton, {6, 17, 48, 14}, "&Yes", true);
    addPushButton(noButton, {59, 17, 48, 14}, "&No");
    addPushButton(stopButton, {112, 17, 48, 14}, "&Stop");
    setHandler(yesButton, [this] { answer(yes); });
    setHandler(noButton, [this] { answer(no); });
    setHandler(stopButton, [this] { answer(stop); });
    placeAtFrameBottom();
}

// The flag passed is one of the three being cleared, so it can be set only afterwards. At most one
// answer is ever pending.
void qRepMsgDlg::answer(int& flag) {
    clearFlags();
    flag = 1;
}

// Stop stays enabled while the dialog is inactive, so the user can end the replacement from
// elsewhere.
void qRepMsgDlg::activationChanged(bool nowActive) {
    enableControl(yesButton, nowActive);
    enableControl(noButton, nowActive);
    setTitle(nowActive ? question : "Replacing");
    // Coming back after the user went elsewhere (the first activation, when
    // the dialog appears, is none).
    if (nowActive && !active && wasDeactivated) justActivated = 1;
    if (!nowActive && active) wasDeactivated = 1;
    // Updated last, because both tests above compare the new state with the previous one.
    active = nowActive ? 1 : 0;
}

// The dialog has already closed when a derived constructor's body starts, so a derived class can
// vary it only through these arguments.
qGoToDlg::qGoToDlg(kit::Window* owner, std::string_view caption, std::string_view label, int textId,
                   std::string_view initialText)
    : FormDialog(owner, 186, 44), text_(initialText) {
    setTitle(caption);
    addStaticText(-1, {6, 8, 70, 8}, label);
    addEditLine(textId, {78, 6, 48, 12}, &text_, textLimit);
    addPushButton(1, {132, 6, 48, 14}, "OK", true);
    addPushButton(2, {132, 24, 48, 14}, "Cancel");
    runCentred(*this, textId);
}

// Parsing stops quietly at the first unexpected character: "12x" gives 12, and "- 5" gives 0
// because of the blank after the sign.
int goToNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    // Capping at 2^32 after each digit keeps long input from overflowing 64 bits, yet stays above
    // the int range. "99999999999" is held at 4294967296 and then returned as 2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{1} << 32);
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}
