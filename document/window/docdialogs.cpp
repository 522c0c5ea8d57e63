/*
 * Builds two modal forms whose controls are bound to variables, and turns the id of the closing
 * button into 1 or 0. Find is bound to the shared parameters, Go to Page to a local copy.
 */
#include "document/window/docdialogs.h"

#include "kit/formdialog.h"

namespace {

constexpr int kTextLimit = 256;

void runCentred(kit::FormDialog& d, int textId) {
    // The controls must hold their text before it can be selected; 32767 lies beyond the
    // 256-character limit, so the selection covers all of it.
    d.transferToControls();
    d.selectText(textId, 0, 32767);
    d.focusControl(textId);
    d.centerOnScreen();
    d.runModal();
}

}  // namespace

qDocFindParams& docFindParams() {
    static qDocFindParams params;
    return params;
}

int runFindDialog(kit::Window* owner, const std::string& initialText) {
    qDocFindParams& p = docFindParams();
    // Replaced before the dialog runs, so the new text stays remembered even after Cancel.
    if (!initialText.empty()) p.findText = initialText;
    kit::FormDialog d(owner, 262, 62);
    d.setTitle("Find");
    d.addStaticText(-1, {6, 8, 44, 8}, "Find What:");
    d.addEditLine(101, {52, 6, 146, 12}, &p.findText, kTextLimit);
    d.addCheckBox(102, {6, 30, 100, 10}, "Match &Whole Word Only", &p.wholeWord);
    d.addCheckBox(103, {6, 44, 100, 10}, "Match &Case", &p.matchCase);
    d.addGroupBox(-2, {112, 26, 86, 28}, "Direction");
    d.addRadioButton(docfind::up, {118, 38, 30, 10}, "&Up");
    d.addRadioButton(docfind::down, {152, 38, 40, 10}, "&Down");
    // The button ids serve as the stored values, so direction holds 104 or 105.
    d.bindRadioGroup({docfind::up, docfind::down}, &p.direction);
    d.addPushButton(1, {206, 6, 50, 14}, "OK", true);
    d.addPushButton(2, {206, 24, 50, 14}, "Cancel");
    runCentred(d, 101);
    return d.result() == 1 ? 1 : 0;
}

int runGotoPageDialog(kit::Window* owner, const std::string& initialText, std::string* text) {
    std::string value = initialText;
    kit::FormDialog d(owner, 180, 44);
    d.setTitle("Go to Page");
    d.addStaticText(-1, {6, 8, 70, 8}, "Enter page number:");
    d.addEditLine(121, {78, 6, 40, 12}, &value, kTextLimit);
    d.addPushButton(1, {124, 6, 50, 14}, "OK", true);
    d.addPushButton(2, {124, 24, 50, 14}, "Cancel");
    runCentred(d, 121);
    // On Cancel the caller's text stays untouched; a null pointer is accepted on OK.
    if (d.result() != 1) return 0;
    if (text) *text = value;
    return 1;
}
