// The document window: the document editor as a program window holds its
// Report and Draft (and stand-alone documents). It adds the commands the
// program window routes to its active view (Copy, Select All, Find, Find
// Again, Go to Top, Go to End, Go to Page, the view switches and the
// units), the states of their menu items and program-bar buttons, and the
// refusal of the commands that allocate much while memory is very low.
// Documents are never typed into.
//
// The program window stands behind two small interfaces: qDocBar, the
// program bar's buttons, and qDocHost, the menu, the dialogs' owner and the
// notice of the active view.
#pragma once

#include <cstdint>

#include "core/text/qstring.h"
#include "document/editor/doceditor.h"
#include "text/commands/barindex.h"
#include "text/commands/ids.h"

class qDocument;
namespace kit {
class Menu;
class Printable;
}

// What the Print dialog of a document chose: all pages, the caret's page,
// or pages From..To (numbered from 1, as typed); and the file a PDF printer
// writes (empty for a real printer).
struct qDocPrintChoice {
    bool all = true;
    bool currentPage = false;
    std::int32_t from = 0;
    std::int32_t to = 0;
    qString file;
};


class qDocBar {
public:
    virtual ~qDocBar() = default;
    virtual void enableButton(int index, bool on) = 0;
    virtual void pressButton(int index, bool down) = 0;
};

class qDocHost {
public:
    virtual ~qDocHost() = default;
    // The application's menu (null: none).
    virtual kit::Menu* menu() = 0;
    // The program bar (null: none).
    virtual qDocBar* bar() = 0;
    // The owner of the document's dialogs and message boxes.
    virtual kit::Window* dialogOwner() = 0;
    virtual bool isActiveView(const qDocument& document) = 0;
    // The document is now the program window's active view (the menus
    // become the documents' ones).
    virtual void setActiveView(qDocument& document) = 0;
    // The program window's MDI child is activated.
    virtual void activateChild() = 0;

    // --- the print manager ---
    // Whether a printer is there (none: nothing prints, quietly).
    virtual bool hasPrinter() { return false; }
    // The Print dialog for documents (and, for a PDF printer, the file to
    // print to); false when cancelled.
    virtual bool printDialog(qDocPrintChoice& choice) { return false; }
    // Prints the view's pages under `title`, the first page numbered
    // firstPage + 1 in the status box, into `file` for a PDF printer.
    virtual void printJob(kit::Printable& view, const char* title, int firstPage, const qString& file) {}
};

class qDocument : public qDocEditor {
public:
    qDocument(kit::Window& parent, qDocHost* host, const qString& programFolder = defaultProgramFolder());
    ~qDocument() override;

    // 1 when the command was handled, 0 when it is not the document's.
    int onCommand(int id);
    // Sets the menu items' states; answers 0.
    int updateMenus();
    // The program window: 0 while a program runs in it.
    void setInteractive(bool on);

    void find();
    void findAgain();
    void goToPage();

    // The Print command: the Print dialog, then the pages printed now or,
    // while the layout still works, once it is done.
    void print(const qString& name);
    void printNow();
    // The idle task of a pending print; always 0 (it removes itself).
    int runPrintTask();
    void setPrintTask(bool on);

    void selectionChanged() override;
    void refreshBarStates();
    void enableBarButtons();
    void refreshBar();

    // The view switches, wherever they come from, leave the bar's two-state
    // buttons showing the view's state.
    void applySpecialChars(bool on) override;
    void applyWholePage(bool on) override;

    int handleFocus(bool gained) override;
    void handleActivation(const kit::Activation& activation) override;
    void activate() override { qPane::activate(); }
    void deactivate() override { qPane::deactivate(); }

    // The name in the print job's title; empty at construction.
    qString documentName;
    // The program window's interaction switch (1 at construction).
    std::int32_t windowInteractive = 1;
    // A print waits for the layout (or a run) to finish; its idle task is
    // registered. The choices are this document's own, kept until then.
    std::int32_t printPending = 0;
    std::int32_t printTaskRegistered = 0;
    qDocPrintChoice printChoice;

private:
    bool hasCopyableSelection();
    // The guard of the commands that allocate much: true (the command is
    // over) when memory is very low.
    bool refusedForMemory();

    qDocHost* host_ = nullptr;
    kit::IdleTaskId printTask_ = 0;
};
