// The status box of a print job: a form dialog that holds the application
// modal while the job prints one page per idle pass, and closes itself when
// the job ends. Its Cancel (button 2, also Escape and the close box) aborts
// the job between two pages, and gives up the wait of a print system that
// is slow to answer. Each page is announced to the dialog just
// before it is printed (pageStarting), so that it can show which one.
//
// The modal run is a real one even where tests script every other dialog:
// the pages are printed inside its loop, so tests run it as it stands.
#pragma once

#include "kit/dialogs/formdialog.h"
#include "kit/system/idle_tasks.h"

namespace kit {

class PrintJob;

class PrintJobDialog : public FormDialog {
public:
    PrintJobDialog(Window* owner, int widthDu, int heightDu);
    ~PrintJobDialog() override;

    // Runs the dialog, starts the job in its loop (the first page prints
    // with the start) and runs it until the job ends or is aborted; a job
    // that does not start ends the dialog at once. True when the job ended
    // well; the job's error() says what went wrong otherwise.
    bool run(PrintJob& job);
    // The job being printed; null outside run().
    PrintJob* job() const { return job_; }
    // What Cancel does: the job is aborted (its next page is never printed)
    // and the dialog ends; without a job the dialog just ends.
    void cancelJob();

protected:
    // The page (from 1) that is about to be printed.
    virtual void pageStarting(int page) {}

private:
    int printStep();
    void stopTask();

    PrintJob* job_ = nullptr;
    bool* started_ = nullptr;  // run()'s: whether the job was started; null outside its loop
    IdleTaskId task_ = 0;
};

}  // namespace kit
