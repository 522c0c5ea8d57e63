// The status bar texts of a document editor and its busy cursor.
#include <cstdio>
#include <string>

#include "document/editor/doceditor.h"
#include "document/editor/statussink.h"
#include "document/embed/object.h"
#include "kit/window/cursor.h"

void qDocEditor::updateStatusText() {
    if (!statusSink || !(hasFocus || statusSink->isInFront(*this))) return;
    std::string text = isDocumentOnly ? "Document" : isDraft ? "Draft" : "Report";
    if (caret.inHeader)
        text += " (Header)";
    else if (caret.inFooter)
        text += " (Footer)";
    // The texts after the colon exclude one another: with codeKind 3 a selected object is not
    // looked at, and a code outside 15 to 18 adds nothing.
    if (caret.codeKind == 3) {
        switch (caret.code) {
            case 15: text += ": Inside Field (Figure number)"; break;
            case 16: text += ": Inside Field (Table number)"; break;
            case 17: text += ": Inside Field (Reference number)"; break;
            case 18: text += ": Inside Field (Equation number)"; break;
            default: break;
        }
    } else if (caret.selectedObject) {
        qString name;
        caret.selectedObject->getTypeName(name);
        text += ": ";
        text += name.c_str();
    }
    statusSink->setMessage(text.c_str());
    // Pages count from 0 inside and from 1 on the bar: the caret on page 0 of 3 is passed as 1, 3.
    statusSink->showPage(caret.page + 1, pageCount());
}

void qDocEditor::showPaginatingStatus(int page) {
    if (!statusSink || !hasFocus) return;
    char text[48];
    std::snprintf(text, sizeof text, "Paginating: page %d", page + docInfo.pageNumberBase);
    statusSink->setMessage(text);
}

void qDocEditor::beginBusyCursor() {
    // The flag is no counter: a second begin does nothing, and the first end takes the wait cursor
    // away however many begins came before.
    if (busyCursor) return;
    busyCursor = 1;
    setCursor(kit::cursor::wait);
    removeCaret();
}

void qDocEditor::endBusyCursor() {
    if (!busyCursor) return;
    // applyCursor goes on recording cursorKind while the flag is set, so the cursor put back below
    // is the latest one asked for.
    busyCursor = 0;
    // The window shows its cursor while the pointer is over it: one that is
    // outside sees the new one when it next enters.
    setCursor(cursorKind == kMarkerCursor ? kMarkerCursorResource : cursorKind);
    updateCaret();
}

int qDocEditor::handleFocus(bool gained) {
    const int r = qPane::handleFocus(gained);
    if (gained) updateCaret();
    return r;
}
