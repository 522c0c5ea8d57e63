// The document editor's idle task and its deferred operations: posting,
// the readiness test of each operation, the actions, deferred keys, and the
// four view operations (printer geometry, special characters, whole page,
// margins).
#include <cmath>

#include "document/editor/doceditor.h"
#include "document/editor/statussink.h"
#include "kit/dialogs/message.h"

// --- posting and the idle task ---------------------------------------------------------------------

int qDocEditor::postOp(int op, int a, int b) {
    // A refused append leaves nothing for the idle task to run, so the failure is dealt with at
    // once and 0 tells the caller that the operation will not happen.
    if (!opQueue.append(op, a, b)) {
        noteFailedPost(op);
        return 0;
    }
    registerIdle(true);
    return 1;
}

// Nothing could be queued: the user is told, and what the operation was to
// end is ended here.
void qDocEditor::noteFailedPost(int op) {
    reportOutOfMemory();
    if (op == docop::endBusy)
        endBusyCursor();
    else if (op == docop::key)
        kit::beep();
}

// idleRegistered mirrors whether a task is held. keyDown reads it to decide whether a queued key
// would ever be run.
void qDocEditor::registerIdle(bool on) {
    idleTask_ = switchIdleTask(idleTask_, on, [this] { return runIdle(); });
    idleRegistered = idleTask_ ? 1 : 0;
}

// Does at most one unit of work for each call: a scroll step, a layout step or one queued
// operation. The task is taken off only by a pass that finds nothing to do, and each path returns
// 0.
int qDocEditor::runIdle() {
    if (flushRequested) {
        // The program window waits for this document: the pending layout
        // and the queue are worked off whether the pane is interactive or
        // not, and the pass that finds nothing left clears the flag.
        if (!restartPending && !layoutRunning && opQueue.empty()) {
            // From here control falls through to the ordinary pass below, which can still do an
            // auto-scroll step or take the task off.
            flushRequested = 0;
        } else {
            if (restartPending) {
                layoutRunning = 1;
                restartPending = 0;
            }
            if (layoutRunning) {
                lastUnit = 'l';
                layoutStep();
            } else {
                // No readiness test is needed here: the layout has ended, so the operation cannot
                // run ahead of it.
                lastUnit = 'o';
                executeFrontOp();
            }
            ++unitsRun;
            return 0;
        }
    }
    bool remove = true;
    if (interactive) {
        if (autoScrollPending) {
            lastUnit = 'a';
            ++unitsRun;
            autoScrollStep();
            return 0;
        }
        if (restartPending) {
            layoutRunning = 1;
            restartPending = 0;
            remove = false;
        }
        if (layoutRunning) {
            // During an interactive main text run the front operation may go before the next
            // layout step, but only up to the settling phase and only if testFrontOp finds it
            // ready. Otherwise the queue waits, which keeps its order.
            const bool opMayOvertake =
                runMainText && run.phase <= runstate::settling && !opQueue.empty() && testFrontOp();
            if (!opMayOvertake) {
                lastUnit = 'l';
                ++unitsRun;
                layoutStep();
                return 0;
            }
        }
    }
    // Reached with no layout running, with an operation that may overtake it, or with the pane not
    // interactive. In the last case the front operation runs without a test.
    if (!opQueue.empty()) {
        if (layoutRunning && maxLaidOut < layoutParagraph) maxLaidOut = layoutParagraph;
        lastUnit = 'o';
        ++unitsRun;
        executeFrontOp();
        remove = false;
    }
    if (remove) {
        lastUnit = 0;
        registerIdle(false);
    }
    return 0;
}

// --- the operation table -------------------------------------------------------------------------------

int qDocEditor::testKeyOp(int key, int bits) {
    // Ctrl+End has to wait for the whole layout, since its target is the last page. Insert touches
    // only the status display and needs no caret. Other keys wait until the layout is past the
    // caret's paragraph.
    if (key == kit::vk::end && (bits & 4)) return 0;
    if (key == kit::vk::insert) return 1;
    return pastParagraph(caret.paragraph) ? 1 : 0;
}

int qDocEditor::testFrontOp() {
    std::int32_t op = 0, a = 0, b = 0;
    // Peeking leaves the operation queued. An empty queue or a number out of range counts as not
    // ready, so the layout goes on.
    if (!opQueue.peek(&op, &a, &b) || op < 0 || op > docop::last) return 0;
    switch (op) {
        case docop::rulerHold: return a == 1 ? pastParagraph(caret.paragraph) : 1;
        // These never overtake the layout. They stay at the front, and hold back what follows
        // them, until it has ended.
        case 5:
        case 25:
        case 26:
        case docop::focus: return 0;
        // With a selection its later end decides, because everything before that end is then laid
        // out too.
        case 6: return pastParagraph(selectionEmpty() ? caret.paragraph : selEnd->paragraph);
        case 8: return pastParagraph(selEnd->paragraph);
        case docop::restartParagraph: return pastParagraph(a);
        case docop::key: return testKeyOp(a, b);
        case 19:
        case 29:
        case docop::endBusy: return pastParagraph(caret.paragraph);
        case docop::relocateCaret:
        case docop::caretIntoView:
        case docop::indicators: return pastCaret();
        case 24: return pastParagraph(lastFindParagraph);
        case docop::besideObject: return pastParagraph(lastDeselectedParagraph);
        default: return 1;
    }
}

void qDocEditor::executeFrontOp() {
    std::int32_t op = 0, a = 0, b = 0;
    // The operation leaves the queue before its action runs, so an action can queue new work, as
    // handleKey does at the front, without meeting itself there.
    if (!opQueue.pop(&op, &a, &b)) return;
    switch (op) {
        case docop::printerView: refreshPrinterView(); break;
        case docop::specialChars: applySpecialChars(a != 0); break;
        case docop::wholePage:
            if (b == docop::refitArg)
                refitWholePage();
            else
                applyWholePage(a != 0);
            break;
        case docop::marginsView: applyMarginsView(a != 0); break;
        case docop::startRun: startLayoutRun(); break;
        case docop::restartParagraph: restartAtParagraph(a, b); break;
        case docop::restartSection:
        case docop::restartSectionAt: restartSection(a); break;
        // The argument selects one of two flags: 1 gives (true, false), 2 gives (false, true), and
        // other values give two false flags.
        case docop::rebuildView: rebuildView(a == 1, a == 2); break;
        case docop::relayoutMain: relayoutMainText(); break;
        case docop::repaintHeaders: repaintAllHeaders(); break;
        case docop::repaintFooters: repaintAllFooters(); break;
        case docop::repaintParagraph: repaintParagraph(a); break;
        case docop::key: handleKey(a, b); break;
        case docop::relocateCaret:
            // The line index may belong to the old layout. With -1 the line is found again from
            // the paragraph and offset.
            if (layoutRunning) caret.line = -1;
            relocateCaret();
            break;
        case docop::caretIntoView: ensureCaretVisible(); break;
        case docop::indicators: updateAllIndicators(); break;
        case docop::rulerAndWindow:
            refreshRuler();
            updateWindow();
            break;
        case docop::besideObject:
            // The remembered paragraph may have lost its record or its layout by the time the
            // operation runs. The caret then stays where it is.
            if (lineRecord(lastDeselectedParagraph) && paraSpec(lastDeselectedParagraph)) {
                caret.paragraph = lastDeselectedParagraph;
                caret.offset = lastDeselectedOffset;
                caret.line = -1;
                caret.selectedObject = nullptr;
                caret.selectedObjectIndex = -1;
                relocateCaret();
                updateStatusText();
            }
            break;
        case docop::copyReset: resetCopyState(); break;
        case docop::endBusy:
            endBusyCursor();
            break;
        case docop::focus:
            if (exists()) setFocus();
            break;
        default: break;  // the ops that only hold back what follows them, and unknown numbers
    }
}

// --- keys -----------------------------------------------------------------------------------------------

int qDocEditor::isEditorKey(int key) {
    switch (key) {
        case kit::vk::pageUp:
        case kit::vk::pageDown:
        case kit::vk::end:
        case kit::vk::home:
        case kit::vk::left:
        case kit::vk::up:
        case kit::vk::right:
        case kit::vk::down:
        case kit::vk::insert:
        case kit::vk::del:
        case kit::vk::f1 + 10:
        case kit::vk::f1 + 11: return 1;
        default: return 0;
    }
}

int qDocEditor::onKeyDown(const kit::KeyEvent& event) {
    if (event.alt() || kit::isKeyDown(kit::vk::alt)) return 0;
    if (!isEditorKey(event.virtualKey)) return 0;
    // While the mouse is selecting, keys are reported as handled but do nothing, so they cannot
    // move the caret under the drag.
    if (mouseSelecting || autoScrollPending || mouseCapture) return 1;
    // The modifiers are read now, not when the key is worked off, because a queued key may run
    // after they are released. Bit 1 is the extended key, 2 Shift and 4 Ctrl, so Shift+Ctrl with
    // an extended key gives 7.
    int bits = event.extended() ? 1 : 0;
    if (kit::isKeyDown(kit::vk::shift)) bits |= 2;
    if (kit::isKeyDown(kit::vk::control)) bits |= 4;
    return keyDown(event.virtualKey, bits);
}

int qDocEditor::keyDown(int key, int bits) {
    // A key pressed behind pending work joins the queue so that keys keep their order. Without a
    // registered idle task nothing would empty the queue, so the key is then handled directly.
    if (idleRegistered && (layoutRunning || !opQueue.empty() || restartPending)) {
        postOp(docop::key, key, bits);
        return 1;
    }
    return handleKey(key, bits);
}

