/*
 * Shows a local help file in one reusable text browser window. Showing checks the file, makes the
 * window if there is none, moves it to the document and anchor, and remembers both; the queries
 * for them answer from that record while the window is visible. Closing ends the window and
 * empties the record.
 */
#include "kit/dialogs/helpviewer.h"

#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include "kit/qt/fonts/text.h"
#include "kit/system/filenames.h"

namespace kit {

struct HelpViewer::State {
    // Goes null by itself once Qt deletes the closed window, so show() then builds a fresh one.
    QPointer<QTextBrowser> browser;
    std::string path;
    std::string anchor;
};

HelpViewer::HelpViewer() : d_(std::make_unique<State>()) {}

HelpViewer::~HelpViewer() { close(); }

bool HelpViewer::show(const std::string& path, const std::string& anchor) {
    const QString file = QString::fromStdString(fileSystemName(path));
    if (!QFileInfo(file).isFile() || !QFileInfo(file).isReadable()) return false;
    if (!d_->browser) {
        auto* browser = new QTextBrowser;
        browser->setAttribute(Qt::WA_DeleteOnClose);
        browser->setOpenLinks(true);
        browser->resize(640, 560);
        // A link followed inside the window changes the document too, and the caption must follow
        // it.
        QObject::connect(browser, &QTextBrowser::sourceChanged, browser,
                         [browser] { browser->setWindowTitle(browser->documentTitle()); });
        d_->browser = browser;
    }
    QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    if (!anchor.empty()) url.setFragment(qt::toQString(anchor));
    // The same file again only moves to the anchor.
    d_->browser->setSource(url);
    if (anchor.empty()) d_->browser->scrollToAnchor(QString());
    d_->browser->setWindowTitle(d_->browser->documentTitle());
    d_->browser->show();
    d_->browser->raise();
    d_->browser->activateWindow();
    // Set here alone, so links followed later do not change what path() and anchor() return.
    d_->path = path;
    d_->anchor = anchor;
    return true;
}

void HelpViewer::close() {
    if (d_->browser) d_->browser->close();
    d_->browser = nullptr;
    d_->path.clear();
    d_->anchor.clear();
}

bool HelpViewer::isOpen() const { return d_->browser && d_->browser->isVisible(); }

std::string HelpViewer::path() const { return isOpen() ? d_->path : std::string(); }

std::string HelpViewer::anchor() const { return isOpen() ? d_->anchor : std::string(); }

std::string HelpViewer::title() const { return d_->browser ? qt::fromQString(d_->browser->documentTitle()) : std::string(); }

}  // namespace kit
