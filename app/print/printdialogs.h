// The Print dialog (the editor's, range All or Selection; the documents',
// All, Current page or Pages From..To) and the "Printing" status box that a
// print job runs under.
#pragma once

#include <functional>
#include <string>

#include "app/base/bases.h"
#include "kit/print/print_job_dialog.h"

class qPrintManager;

// Control ids of the dialogs.
namespace printdlg {
constexpr int printerName = 101;
constexpr int all = 102;
constexpr int selection = 103;
constexpr int currentPage = 104;
constexpr int pages = 105;
constexpr int from = 106;
constexpr int to = 107;
constexpr int setup = 112;
constexpr int range = 201;
constexpr int documentName = 101;
constexpr int pageNumber = 102;
}  // namespace printdlg

class qPrintDlg : public qFormDialog {
public:
    // Variant 0 the editor's, 1 the documents'; captioned `title`.
    qPrintDlg(kit::Window* parent, qPrintManager& manager, int variant, const char* title);

    int choice = printdlg::all;
    std::string fromText;
    std::string toText;

    void onRangeChoice();
    void onPagesChoice();
    void onPageFieldFocus();
    void onSetup();

private:
    void showPrinterName();
    qPrintManager& manager_;
};

class qPrintStatusDlg : public kit::PrintJobDialog {
public:
    // The document's name in label 101; pages shown from pageOffset + 1.
    qPrintStatusDlg(kit::Window* parent, const char* documentName, int pageOffset);

    void setPage(int page);
    bool wasCancelled() const { return cancelled_; }

protected:
    void pageStarting(int page) override { setPage(page); }

private:
    int pageOffset_ = 0;
    bool cancelled_ = false;
};

// A tool that shows the printing to a person or a camera (pelshot) watches
// the status box: called with the box and the page number just shown.
using qPrintStatusWatcher = std::function<void(qPrintStatusDlg& status, int shownPage)>;
void setPrintStatusWatcher(qPrintStatusWatcher watcher);
