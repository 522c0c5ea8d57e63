// The three views of a program window, as the window sees them: the Report
// and the Draft (document views) and the input file (the input view). Each
// is a pane inside the window. The window reaches them only through these
// interfaces; a view factory makes them, so that the window works with any
// views that keep these promises.
#pragma once

#include <cstdint>
#include <memory>

#include "core/text/qstring.h"

namespace kit {
class Window;
}
class qDocModel;
class qExModule;
class qFileStream;
class qInputText;
class qMDIChildFrame;
class qOutputTarget;
class qProc;

// What every view does for the window.
class qView {
public:
    virtual ~qView() = default;

    // The view's pane: shown, hidden, placed and given the focus by the
    // window.
    virtual kit::Window& window() = 0;
    // Called when the view becomes the active one, and when it is hidden or
    // another program window becomes active.
    virtual void activate() {}
    virtual void deactivate() {}
    // The window's activation changed while this view is the active one.
    virtual void handleActivation(bool active) {}
};

// A Report, a Draft, or the one document of a stand-alone document file.
// The view owns the document model the window's file was read into.
class qDocView : public qView {
public:
    virtual qDocModel& model() = 0;

    // --- the document window ---
    // User interaction off while a program runs, on again after.
    virtual void setInteractive(bool on) = 0;
    // The Edit, Search and Options commands while the view has the focus;
    // false when not handled.
    virtual bool onCommand(int id) = 0;
    virtual void updateMenus() = 0;

    // --- the document editor ---
    // Busy: layout work or queued operations wait (background pagination
    // alone does not count). The urgent flag asks to finish them first.
    virtual bool isBusy() = 0;
    virtual void setUrgent() = 0;
    virtual void setDocumentOnly() = 0;
    virtual void setInitialScroll() = 0;
    virtual void applyPendingView() = 0;
    // Clear Draft.
    virtual void clearAll() = 0;
    // The Print command for the document; `name` is the job's.
    virtual void print(const qString& name) {}
    virtual void refreshPageGeometry() = 0;
    virtual void applyDocumentOptions() = 0;
    virtual void onOptionsChanged() = 0;
    virtual void resetFonts() = 0;
    // The program whose variables the document's objects bind to.
    virtual void setProgram(qProc* program) = 0;
    virtual void bindObjects() = 0;
    virtual void refreshProgramObjects() = 0;
    virtual void updateChangedObjects(bool redrawNow) = 0;
    virtual void clearObjectChanges() = 0;
    // A bound object of the document changed the shape of its data.
    virtual bool anyDataShapeChanged() = 0;
    virtual bool hasProgramObjects() = 0;

    // --- program output (the Draft) ---
    // Where the running program's output goes.
    virtual qOutputTarget& outputTarget() = 0;
    virtual void beginProgramOutput() = 0;
    virtual void endProgramOutput() = 0;
    // The insertion of program output failed; adding a page failed.
    virtual bool outputFailed() const = 0;
    virtual bool pageFailed() const = 0;

    // --- files ---
    // The body after the header (1 ok); the RTF export (1 ok).
    virtual int writeBody(qFileStream& out) = 0;
    virtual int exportRtf(qFileStream& out) = 0;

    // The main text as plain lines (codes left out), line feeds between
    // paragraphs: what the document shows, program output included.
    virtual qString plainText() = 0;

    // --- painting ---
    // Everything is painted again (with `erase` the background first).
    virtual void invalidate(bool erase) = 0;
    // What waits to be painted is painted now.
    virtual void update() = 0;
};

// The input file: the text a running program reads its input from.
class qInputView : public qView {
public:
    // What a running program reads its input through.
    virtual qInputText* inputText() = 0;
    // The input read position goes back to the start.
    virtual void rewindInput() = 0;
    virtual void setEditable(bool on) = 0;
    // The Edit and Search commands while the view has the focus; false when
    // not handled.
    virtual bool handleCommand(int id) = 0;
    virtual void updateMenuItems() = 0;
    virtual bool isModified() const = 0;
    // The text emptied, its undo steps with it.
    virtual void clearAll() = 0;
    // Replaces the text by the lines of a text-mode stream; false on a read
    // failure. Writes the text as lines; false on a write failure. Writing
    // marks nothing saved: the save that wrote may still fail or be
    // declined, and only its success, told by noteSaved, does.
    virtual bool loadText(qFileStream& in) = 0;
    virtual bool saveText(qFileStream& out) = 0;
    // The file now holds the text: it is no longer modified (the title and
    // the status bar say so).
    virtual void noteSaved() = 0;
    virtual void applyOptions() = 0;
    virtual void noteOptionsChanged() {}
    // The Print command for the text (or its selection) under `title`.
    virtual void printText(const char* title) {}
    virtual void invalidate(bool erase) = 0;
    virtual void update() = 0;
};

// Makes the views of a program window.
class qViewFactory {
public:
    virtual ~qViewFactory() = default;
    // An empty document model of the window `owner` that a body is read
    // into, later handed to makeDocument; null when it cannot be made.
    virtual std::unique_ptr<qDocModel> makeModel(qMDIChildFrame& owner, const qString& programFolder) = 0;
    // The view of a model that makeModel made (a Draft's model has had
    // makeDraft).
    virtual std::unique_ptr<qDocView> makeDocument(qMDIChildFrame& owner, std::unique_ptr<qDocModel> model) = 0;
    virtual std::unique_ptr<qInputView> makeInput(qMDIChildFrame& owner) = 0;
};

// The factory program windows use; the document windows and the input-file
// editor (app/frame/docview.h) unless another was set. The caller keeps ownership
// of what it sets (null: the document windows).
qViewFactory& viewFactory();
void setViewFactory(qViewFactory* factory);
