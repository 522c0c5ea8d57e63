// Mouse, characters and size of the document pane. Nobody types into a
// document: characters beep, clicks place the caret, drags and Shift-clicks
// select (auto-scrolling in the idle passes while the pointer is outside
// the text area), a double click selects a word. Keys are the editor's
// (onKeyDown, keyDown).
#include <algorithm>

#include "document/editor/doceditor.h"
#include "document/editor/ruler.h"
#include "document/encoding/scan.h"
#include "document/para/textmoves.h"
#include "kit/dialogs/message.h"
#include "kit/window/cursor.h"
#include "text/store/editstr.h"

namespace {

// Only ASCII letters and digits count. An underscore or a byte from 128 up ends a word, so a
// double click on the x of x_1 selects just x.
bool isWordByte(std::uint8_t b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9');
}

// Event coordinates as the window system packs them: signed 16 bits.
int signed16(int v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); }

}  // namespace

// Uses the pixel's middle: x = 99 with viewLeft 0, 4 pixels per mm and offset -5 gives 24.875 - 5
// = 19.875.
double qDocEditor::docXOfPixel(int x) const {
    return (x + 0.5 - docInfo.viewLeft) / docInfo.pxPerMmX + docInfo.scrollOffsetX;
}

void qDocEditor::applyCursor(int id) {
    if (cursorKind == id) return;
    cursorKind = id;
    // During a wait the kind is only recorded; endBusyCursor shows it afterwards.
    if (!busyCursor) setCursor(id == kMarkerCursor ? kMarkerCursorResource : id);
}

int qDocEditor::handleSize(const SizeEvent* event) {
    ScreenWhilePrinting screen(*this);
    qPane::handleSize(event);
    if (ruler && event) ruler->width = event->width;
    requestWholePageRefit();
    updateCaret();
    return 0;
}

int qDocEditor::handleCharacter(const kit::CharEvent& event) {
    if (event.alt() || kit::isKeyDown(kit::vk::alt)) return 0;
    kit::beep();
    return 1;
}

bool qDocEditor::handleMouseDown(const kit::MouseEvent& event) {
    if (qPane::handleMouseDown(event)) return true;
    // A click during a drag, a pending auto-scroll or a wait is used up here with a beep, so it
    // cannot start a second selection.
    if (!interactive || mouseSelecting || autoScrollPending || busyCursor) {
        kit::beep();
        return true;
    }
    if (event.button != 1) return false;
    const kit::Point p{signed16(event.x), signed16(event.y)};
    // With the mouse captured, moves and the release still arrive when the pointer has left the
    // window.
    captureMouse();
    mouseCapture = 1;
    if (!event.shift()) {
        collapseSelection();
        moveCaretToScreenPoint(p);
        ensureCaretVisible();
        mouseSelecting = 1;
        beginMove();
        // Kept in document units, so the value stays right when the view scrolls during the drag.
        clickX = docXOfPixel(p.x);
        dragX = 0;
        return true;
    }
    mouseSelecting = 1;
    // With nothing selected the old caret position becomes the fixed end, so beginMove has to run
    // before the caret moves. An existing selection keeps its fixed end.
    if (selectionEmpty()) {
        beginMove();
        clickX = caret.x;
    }
    moveCaretToScreenPoint(p);
    ensureCaretVisible();
    dragX = docXOfPixel(p.x);
    endMove();
    return true;
}

int qDocEditor::handleDoubleClick(const kit::MouseEvent& event) {
    if (qPane::handleMouseDown(event)) return 1;
    if (!interactive || mouseSelecting || autoScrollPending || busyCursor) {
        kit::beep();
        return 1;
    }
    if (event.button != 1) return 0;
    moveCaretToScreenPoint({signed16(event.x), signed16(event.y)});
    qEditLine* line = lineRecord(caret.paragraph);
    if (!line) return 1;
    const doctext::Para para = doctext::Para::of(*line);
    auto at = [&](std::int32_t i) { return doctext::byteAt(para.text, para.length, i); };
    std::int32_t start = caret.offset;
    std::int32_t probe = start;
    doctext::skipAttributeCodes(para, probe);
    // Walks back only from a word byte, looking past attribute codes. In "sum total" a caret at
    // offset 6 moves start to 4, and the loop after it takes end to 9.
    if (probe < para.length && isWordByte(at(probe))) {
        while (start > 0) {
            std::int32_t before = start;
            doctext::stepBack(para, before);
            if (before < 0 || !isWordByte(at(before))) break;
            start = before;
        }
    }
    std::int32_t end = start;
    bool found = false;
    for (;;) {
        doctext::skipAttributeCodes(para, end);
        if (end >= para.length || !isWordByte(at(end))) break;
        ++end;
        found = true;
    }
    bool taken = found;
    // Outside a word a single byte from 32 up is taken alone, such as a comma; a lower code or the
    // paragraph's end selects nothing.
    if (!found && end < para.length && at(end) >= 32) {
        ++end;
        taken = true;
    }
    if (!taken) return 1;
    // Leaves attribute codes that follow the word out of the selection.
    doctext::backOverAttributeCodes(para, end);
    // Copied so that the place clicked does not depend on what collapseSelection leaves in caret.
    const qDocPosInfo hit = caret;
    collapseSelection();
    caret.paragraph = hit.paragraph;
    caret.page = hit.page;
    caret.inHeader = hit.inHeader;
    caret.inFooter = hit.inFooter;
    // The old line number no longer fits the new offset, so -1 marks it unknown before
    // relocateCaret.
    caret.line = -1;
    caret.offset = start;
    relocateCaret();
    keySelecting = 1;
    beginSelection();
    caret.line = -1;
    caret.offset = end;
    relocateCaret();
    keySelecting = 1;
    endMove();
    ensureCaretVisible();
    updateStatusText();
    keySelecting = 0;
    return 1;
}

int qDocEditor::handleMouseMove(const kit::MouseEvent& event) {
    const kit::Point p{signed16(event.x), signed16(event.y)};
    if (mouseSelecting) {
        const kit::Rect area = getViewRect();
        // 1 means left or up, 2 right or down. The far edges react 10 pixels early: with the right
        // edge at 500, x = 491 already scrolls. The caret is then left to the idle pass.
        autoScrollH = p.x < area.left ? 1 : (p.x > area.right - 10 ? 2 : 0);
        autoScrollV = p.y < area.top ? 1 : (p.y > area.bottom - 10 ? 2 : 0);
        autoScrollPending = autoScrollH || autoScrollV ? 1 : 0;
        if (autoScrollPending) {
            registerIdle(true);
            return 1;
        }
        const bool hadSelection = !selectionEmpty();
        moveCaretToScreenPoint(p);
        ensureCaretVisible();
        // While nothing is selected yet, a press more than 2 to the right of the caret's new x
        // passes 0 in place of the pointer: clickX 80 and caret.x 50 give 0.
        dragX = !hadSelection && clickX > caret.x + 2.0 ? 0 : docXOfPixel(p.x);
        endMove();
        return 1;
    }
    if (!interactive)
        applyCursor(kMarkerCursor);
    else if (hasFocus && p.y >= docInfo.viewTop)
        applyCursor(kit::cursor::ibeam);
    else
        applyCursor(kit::cursor::arrow);
    return 0;
}

int qDocEditor::handleMouseUp(const kit::MouseEvent& event) {
    if (event.button != 1) return 0;
    if (mouseSelecting) {
        // The drag state is cleared before releaseMouse, so whatever the release sets off finds
        // the drag ended.
        mouseSelecting = 0;
        autoScrollPending = 0;
        autoScrollH = autoScrollV = 0;
        mouseCapture = 0;
        releaseMouse();
        if (!selectionEmpty()) {
            // The caret takes the selection's moving end.
            caretToSelectionEnd(selActive);
            relocateCaret();
            return 1;
        }
    }
    mouseCapture = 0;
    updateCaret();
    return 1;
}
