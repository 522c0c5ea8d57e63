// The pages after the first are printed by an idle task, so that the
// dialog's modal loop keeps the window system (and the other idle work)
// going between them; the task ends the dialog when the job has ended.
#include "print_job_dialog.h"

#include "kit/system/application.h"
#include "print_job.h"

namespace kit {

PrintJobDialog::PrintJobDialog(Window* owner, int widthDu, int heightDu) : FormDialog(owner, widthDu, heightDu) {
    setHandler(2, [this] { cancelJob(); });
}

PrintJobDialog::~PrintJobDialog() {
    stopTask();
    if (job_) job_->setPageHook(nullptr);
}

void PrintJobDialog::stopTask() {
    if (task_ == 0) return;
    if (Application* app = Application::instance()) app->removeIdleTask(task_);
    task_ = 0;
}

bool PrintJobDialog::run(PrintJob& job) {
    job_ = &job;
    job.setPageHook([this](int page) { pageStarting(page); });
    bool started = false;
    if (Application* app = Application::instance()) {
        // The job starts in the dialog's own loop: while the print system
        // is asked whether the queue takes jobs, the dialog is on the
        // screen and holds the application modal, and its Cancel is heard.
        started_ = &started;
        task_ = app->addIdleTask([this] { return printStep(); });
        runModalLoop();
        stopTask();
        started_ = nullptr;
    } else {
        // Without an application there is no loop to print in: the pages
        // at once.
        started = job.start();
        while (started && job.isPrinting() && job.printNextPage()) {
        }
    }
    // A dialog closed otherwise than through its job (the window system's
    // own close) leaves no job printing.
    if (job.isPrinting()) job.abort();
    if (isRunning()) endDialog(started && job.error().empty() ? 1 : 0);
    job.setPageHook(nullptr);
    job_ = nullptr;
    return started && job.error().empty();
}

int PrintJobDialog::printStep() {
    if (job_ && started_ && !*started_) {
        // The first pass starts the job, which prints the first page.
        *started_ = true;
        if (job_->start()) return 0;
        task_ = 0;
        endDialog(0);
        return 1;
    }
    if (job_ && job_->isPrinting() && job_->printNextPage()) return 0;
    task_ = 0;
    endDialog(job_ && job_->error().empty() ? 1 : 0);
    return 1;
}

void PrintJobDialog::cancelJob() {
    if (job_ && job_->isPrinting()) job_->abort();
    stopTask();
    endDialog(0);
}

}  // namespace kit
