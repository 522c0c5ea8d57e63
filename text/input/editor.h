// The input-file view of a program window: the input-file editor as one of
// the window's panes. It carries out the Edit and Search commands the window
// passes on, keeps the Edit menu and the program bar in step with the
// editor, guards the memory-hungry commands against low memory, is read-only
// while a program runs, and prints its text or its selection. Everything it
// asks of the window goes through the host (text/input/editorhost.h).
#pragma once

#include <memory>

#include "kit/system/idle_tasks.h"
#include "progeditor.h"
#include "searchdialogs.h"
#include "text/commands/barindex.h"
#include "text/commands/ids.h"



class qEditor : public qProgEditor {
public:
    // The window passes 0 and 0 for the limits.
    qEditor(kit::Window& parent, qEditorHost& host, int maxLines = 0, int maxLineLength = 0);
    ~qEditor() override;

    // Read-only (0) while a program runs, editable (1) otherwise.
    void setEditable(int flag);
    int isViewEditable() const { return viewEditable; }
    // 1 when the command is the view's (also when it was refused), 0 when
    // the window is to handle it.
    int handleCommand(int id);
    // The enabling of the Edit and Search menus' items; 0.
    int updateMenuItems();
    // Prints the text or, as the Print dialog says, the selection.
    void printText(const char* title);

    // --- Find, Replace and Go to Line ---------------------------------------------
    using qTextEditor::find;
    using qTextEditor::goToLine;
    void find();
    void findAgain();
    void replace();
    void replaceAgain();
    void goToLine();
    // "String '<text>' not found\n(searching up)" (or down) in an
    // information box with the caption.
    void showNotFound(const char* text, int up, const char* caption);

    // --- slots ---------------------------------------------------------------------
    int handleFocus(bool gained) override;
    void handleActivation(const kit::Activation& activation) override;
    void activate() override;
    void deactivate() override;
    void undoStateChanged() override;
    void selectionChanged() override;
    void updatePasteButton() override;

    // The view's own copy of the editable state, which the menus and the bar
    // follow.
    int viewEditable = 1;
    // A replacement with confirmation is under way.
    int verifying = 0;
    int viewIdleTaskSet = 0;
    std::unique_ptr<qRepMsgDlg> confirmDialog;

private:
    void updateBarButtons();
    // The buttons of the view's state; with the focus or the activation also
    // Save, Find and Find Again.
    void showEditorButtons(bool gained);
    // A command that may allocate much: false, after the stop box, when
    // memory is very low.
    bool memoryAllows();
    // The editing commands refused while read-only.
    bool refusedReadOnly();
    void plainReplace();
    void confirmedReplace();
    // One step of the confirmation, from the dialog's flags.
    void confirmStep();
    // Searches the next match with the dialog's rectangle kept clear; the
    // confirmation ends when there is none.
    void confirmNext();
    void endConfirmation();
    void setViewIdleTask(bool on);
    // The Find or Replace dialog first when its text is empty; false when it
    // was cancelled or left empty.
    bool haveFindText();
    bool haveReplaceText();

    kit::IdleTaskId viewTask_ = 0;
};
