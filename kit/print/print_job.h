// Print jobs: a document printed page by page on a printer display. The job
// calls the view's print operations in the order the views expect: the
// set-up once, then for each page the page operation for each band of the
// page, then the step to the next page, until the view says no page is
// left. A band here is the whole printable page; the printer display's
// update rectangle tells it to the view.
//
// The job can run at once (run()) or a page at a time (start() prints the
// first page, each printNextPage() one more), as an application prints one
// page per idle pass under a status box whose Cancel aborts the job.
//
// On the reference printer the job writes a PDF file, the file the caller
// names, replaced only when the job ends well; an aborted or failed job
// leaves no file (and an older file of that name as it was). A caller that
// writes its users' files its own way (keeping what a file is, asking what
// to do when it cannot be written) gives the job a writer beside the file:
// the finished document is handed to it, and the job writes nothing itself.
// Without one the job replaces the file by a new one. On a queue's
// printer (kit/print/print_queues.h) the queue is asked before the first
// page whether it takes jobs, and the document is handed to it when the job
// ends: the job ends well only when the queue took it. A print system that
// keeps the job waiting does so through a wait of the job's
// (kit/print/queue_wait.h): the windows go on, and a print system that does
// not answer in time ends the job with that reason.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kit {

class Display;
class PrinterDisplay;

// A paper in millimetres as a page stands on it: wider than high is
// landscape.
struct PaperSize {
    double width = 0;
    double height = 0;
};

// What prints: a view's three print operations, and the paper its pages
// were made for.
class Printable {
public:
    virtual ~Printable() = default;
    // The paper the view laid its pages out on; none (zero) when they
    // follow the printer's. A job prints such pages on their own paper and
    // the right way round, whatever the printer is set up for, so that no
    // page is cut to the printer's: the printer display then measures that
    // paper (its size, printing offset and printable size) while the job
    // prints, and the queue is handed the paper and orientation with the
    // job.
    virtual PaperSize pagePaper() { return {}; }
    // Before the first page; false ends the job.
    virtual bool printSetup(Display& printer) = 0;
    // Prints the part of the current page inside the printer's update
    // rectangle; false ends the job.
    virtual bool printPage(Display& printer) = 0;
    // Moves on to the next page; false when there is none.
    virtual bool nextPage() = 0;
};

class PrintJob {
public:
    // The printer and the view must outlive the job.
    PrintJob(PrinterDisplay& printer, Printable& view);
    // A job still printing is aborted.
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // The document's title (the print queue's name for it, the PDF's title).
    void setTitle(std::string_view title);
    // Writes the finished document (its bytes, whole) into the job's file;
    // true when the file holds it. A writer that did not write it has told
    // why where its caller hears it: the job only fails, with no reason of
    // its own.
    using FileWriter = std::function<bool(std::string_view document)>;
    // The file the job writes, in Windows-1252: needed on the reference
    // printer; a real printer prints into it instead of on paper when it is
    // given. With `write` the document goes through it once the job has
    // ended well, and the job touches no file.
    void setOutputFile(std::string_view fileName, FileWriter write = {});
    // Called with a page's number (from 1) just before the view prints it,
    // so that a status box shows the page being printed.
    void setPageHook(std::function<void(int page)> hook);

    // Opens the document, calls the view's set-up and prints the first page.
    // False, with error() telling why, when the document cannot be opened,
    // another job has the printer, the queue takes no jobs, or the view
    // refused.
    bool start();
    // Steps to the next page and prints it; when there is no next page the
    // job ends (end()). False once the job has ended, failed or was aborted.
    bool printNextPage();
    // Closes the document: the file is written (by the writer when one was
    // given), the job handed to the queue. False, with error(), when that
    // fails (no file is left then, or the writer's failure).
    bool end();
    // Drops the document: nothing is printed, no file is written. Called
    // while the print system is asked (from the window system's events that
    // its wait handles), it gives the wait up: the job then ends, aborted.
    void abort();
    // start(), every page, end().
    bool run();

    // The page being printed, from 1; 0 before the job starts.
    int pageNumber() const;
    // True while pages print and while the print system is asked.
    bool isPrinting() const;
    const std::string& error() const;
    // The system's reason why the job's file could not be written
    // ("Permission denied"); empty when it was, when the job failed before,
    // or when a writer of the caller's did not write it.
    const std::string& fileError() const;
    // Why the printer's queue did not take the job, a sentence for the user
    // ("The printer is not accepting jobs."); empty when it took it, or when
    // the job failed otherwise.
    const std::string& printerError() const;

    struct State;

private:
    std::unique_ptr<State> d_;
};

}  // namespace kit
