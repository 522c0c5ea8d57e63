// The small dialogs of searching: Find and Replace (both edit the
// application's remembered search state, text/editor/searchstate.h), the modeless
// confirmation of a replacement, and Go to Line and Go to Page (the latter
// for the document window). Every text control takes at most 256
// characters.
//
// Find, Replace and the go-to dialogs run as they are made: each is centred
// on the screen with the whole text of its first text control selected, and
// runs modally; result() then tells OK (1) or Cancel (0).
#pragma once

#include <string_view>

#include "core/text/qstring.h"
#include "kit/dialogs/formdialog.h"

class qFindDlg : public kit::FormDialog {
public:
    // A non-empty initial text replaces the remembered find text.
    qFindDlg(kit::Window* owner, std::string_view initialText);
};

class qRepDlg : public kit::FormDialog {
public:
    // A non-empty find text replaces the remembered replace-what text (an
    // empty one is filled from the find text); a given replace text replaces
    // the replace-with text. Replace All ends the dialog as "Replace" does,
    // with the replace-all choice set.
    qRepDlg(kit::Window* owner, std::string_view findText, const char* replaceText);
};

// The confirmation of a replacement, modeless, horizontally centred on the
// main frame just above its bottom edge, its question in its body as well
// as in its caption. Yes, No and Stop leave it open;
// they set their flag and clear the others. While it is inactive Yes and No
// are disabled and the caption reads "Replacing".
class qRepMsgDlg : public kit::FormDialog {
public:
    static constexpr int yesButton = 110;
    static constexpr int noButton = 111;
    static constexpr int stopButton = 2;
    static constexpr int questionId = 112;
    static constexpr const char* question = "Replace this occurrence?";

    explicit qRepMsgDlg(kit::Window* owner);

    // Clears the three answer flags.
    void clearFlags() { yes = no = stop = 0; }

    int yes = 0;
    int no = 0;
    int stop = 0;
    int active = 0;
    // It lost the activation and has it again.
    int justActivated = 0;
    int wasDeactivated = 0;

    void activationChanged(bool nowActive) override;

private:
    void answer(int& flag);
};

// The go-to dialogs: the text typed is text() after OK.
class qGoToDlg : public kit::FormDialog {
public:
    const qString& text() const { return text_; }

protected:
    // A dialog of the caption with the label before its text control.
    qGoToDlg(kit::Window* owner, std::string_view caption, std::string_view label, int textId,
             std::string_view initialText);

private:
    qString text_;
};

class qGotoLineDlg : public qGoToDlg {
public:
    qGotoLineDlg(kit::Window* owner, std::string_view initialText)
        : qGoToDlg(owner, "Go to Line", "Enter line number:", 120, initialText) {}
};

class qGotoPageDlg : public qGoToDlg {
public:
    qGotoPageDlg(kit::Window* owner, std::string_view initialText)
        : qGoToDlg(owner, "Go to Page", "Enter page number:", 121, initialText) {}
};

// A go-to text as a decimal number: leading blanks and a sign, then the
// digits up to the first other character; 0 when there are none. Held at
// the ends of an int.
int goToNumber(std::string_view text);
