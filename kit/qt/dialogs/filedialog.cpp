#include "kit/dialogs/filedialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPointer>
#include <QTreeView>

#include <algorithm>
#include <cctype>

#include "kit/dialogs/message.h"
#include "kit/draw/screen.h"
#include "kit/fonts/text_codec.h"
#include "kit/qt/fonts/text.h"
#include "kit/qt/window/windows.h"
#include "kit/system/application.h"
#include "kit/system/filenames.h"

namespace kit {

namespace {

constexpr int dialogWidth = 860;
constexpr int dialogHeight = 540;

// The filter as the dialog lists it: the description, with its patterns in
// parentheses when the description does not show them already.
QString filterText(const FileFilter& f) {
    QString patterns = qt::toQString(f.pattern);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString description = qt::toQString(f.description);
    if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('(') + patterns + QLatin1Char(')')))
        return description;
    return description + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

// What a filter names its files: its description without the patterns in
// parentheses ("Report (*.rep)" names a Report).
QString kindOf(const FileFilter& f) {
    QString description = qt::toQString(f.description);
    if (const qsizetype open = description.lastIndexOf(QLatin1Char('(')); open > 0 && description.endsWith(')'))
        description.truncate(open);
    return description.trimmed();
}

// The patterns of a filter's ';'-separated list, empty ones left out.
std::vector<std::string> patternList(const std::string& patterns) {
    std::vector<std::string> list;
    std::size_t start = 0;
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        if (end > start) list.push_back(patterns.substr(start, end - start));
        start = end + 1;
    }
    return list;
}

// The extension of a pattern "*.ext" whose extension has no wildcard.
std::string patternExtension(const std::string& pattern) {
    if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return {};
    if (pattern.find_first_of("*?", 2) != std::string::npos) return {};
    return pattern.substr(1);
}

bool sameLetters(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string filterExtension(const FileFilter& filter) {
    const std::vector<std::string> patterns = patternList(filter.pattern);
    return patterns.empty() ? std::string() : patternExtension(patterns.front());
}

int filterOfExtension(const std::vector<FileFilter>& filters, const std::string& extension) {
    if (extension.empty()) return -1;
    for (std::size_t i = 0; i < filters.size(); ++i)
        for (const std::string& pattern : patternList(filters[i].pattern))
            if (sameLetters(patternExtension(pattern), extension)) return static_cast<int>(i);
    return -1;
}

std::string matchingPatterns(const std::string& patterns) {
    std::string out;
    for (const std::string& one : patternList(patterns)) {
        if (!out.empty()) out += ' ';
        if (one == "*.*") {
            out += '*';
            continue;
        }
        for (const char c : one) {
            const auto u = static_cast<unsigned char>(c);
            if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) {
                out += '[';
                out += static_cast<char>(u | 0x20);
                out += static_cast<char>(u & ~0x20);
                out += ']';
            } else {
                out += c;
            }
        }
    }
    return out;
}

namespace {

// The listing's Type column names a file as the first filter that matches
// it does; files that only a filter of every file matches keep the
// system's name for their type. Asked from the listing's own thread too:
// nothing here changes after it is made.
class FilterKinds : public QFileIconProvider {
public:
    explicit FilterKinds(const std::vector<FileFilter>& filters) {
        for (const FileFilter& f : filters) {
            const QStringList patterns =
                qt::toQString(matchingPatterns(f.pattern)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (!patterns.isEmpty() && !patterns.contains(QStringLiteral("*"))) kinds_.push_back({patterns, kindOf(f)});
        }
    }

    QString type(const QFileInfo& info) const override {
        if (info.isFile())
            for (const Kind& k : kinds_)
                if (QDir::match(k.patterns, info.fileName())) return k.name;
        return QFileIconProvider::type(info);
    }

private:
    struct Kind {
        QStringList patterns;
        QString name;
    };
    std::vector<Kind> kinds_;
};

FileChoice run(bool save, const FileDialogRequest& request) {
    qt::loseCapture();
    if (ScriptedFileChooser* scripted = ScriptedFileChooser::innermost()) return scripted->answer(save, request);
    if (unscriptedMessagesRefused())
        throw UnscriptedQuestion("file dialog without a script: \"" + request.title + "\"");

    // Made before the dialog, which only borrows it.
    FilterKinds kinds(request.filters);
    qt::PlacedDialog<QFileDialog> dialog(qt::ownerWidget(request.parent), qt::toQString(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&kinds);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters;
    for (const FileFilter& f : request.filters) filters << filterText(f);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    // Qt matches the listed patterns by case on Linux and "*.*" only with a
    // dot: whenever the dialog has applied a filter (ours at the start, the
    // user's pick later), its model gets the patterns that match as
    // Windows did.
    QStringList matching;
    for (const FileFilter& f : request.filters) matching << qt::toQString(matchingPatterns(f.pattern));
    // The extension a name typed without one takes: in a save dialog the
    // selected filter's when it names one, else the default extension.
    auto suffixOf = [&request, save](qsizetype i) {
        std::string extension = request.defaultExtension;
        if (save && i >= 0 && i < static_cast<qsizetype>(request.filters.size()))
            if (std::string named = filterExtension(request.filters[static_cast<std::size_t>(i)]); !named.empty())
                extension = named;
        QString suffix = qt::toQString(extension);
        if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
        return suffix;
    };
    auto applyMatching = [&dialog, filters, matching, suffixOf](const QString& text) {
        const qsizetype i = filters.indexOf(text);
        dialog.setDefaultSuffix(suffixOf(i));
        if (i < 0) return;
        if (auto* model = dialog.findChild<QFileSystemModel*>())
            model->setNameFilters(matching[i].split(QLatin1Char(' '), Qt::SkipEmptyParts));
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, applyMatching);
    // The columns after the name (size, type, date) take the width their
    // texts need, each time a folder's listing is in and each time a filter
    // has sorted in other files of it.
    if (auto* model = dialog.findChild<QFileSystemModel*>()) {
        QPointer<QTreeView> details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        auto fitColumns = [details] {
            if (!details) return;
            for (int column = 1; column < details->header()->count(); ++column) details->resizeColumnToContents(column);
        };
        QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog, fitColumns);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &dialog, fitColumns);
    }
    dialog.setDefaultSuffix(suffixOf(-1));

    QString proposed = qt::toQString(request.initialName);
    QString folder, name = proposed;
    if (const qsizetype slash = proposed.lastIndexOf(QLatin1Char('/')); slash >= 0) {
        folder = proposed.left(slash + 1);
        name = proposed.mid(slash + 1);
    }
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    // A name of patterns ("*.cvx;*.cvp") asks for a filter, which the
    // filters already give: it would be taken here as a name to type over.
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) name.clear();
    // Wide and tall enough that the columns (name, size, type, date) read
    // whole, and with its frame no larger than the work area of the monitor
    // of what it belongs to (smaller than that by a tenth), which may be a
    // narrow one: the columns then scroll. It is no smaller than its
    // controls need; larger than the work area so, it reaches onto the
    // monitors beside (qt::PlacedDialog).
    const Rect area = workAreaOf(qt::ownerOrScreen(&dialog));
    const QMargins frame = qt::frameMargins(&dialog);
    const QSize room = QSize(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    dialog.resize(std::min(dialogWidth, room.width() * 9 / 10), std::min(dialogHeight, room.height() * 9 / 10));
    int filterIndex = request.initialFilter >= 0 && request.initialFilter < filters.size() ? request.initialFilter : 0;

    for (;;) {
        if (!filters.isEmpty()) {
            dialog.selectNameFilter(filters[filterIndex]);
            applyMatching(filters[filterIndex]);
        }
        if (!name.isEmpty()) dialog.selectFile(name);
        int answer = 0;
        {
            // The idle passes go on under a file dialog.
            qt::ModalScope modal(false);
            dialog.setWindowModality(Qt::ApplicationModal);
            answer = dialog.exec();
        }
        if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return FileChoice{};
        const QString chosen = dialog.selectedFiles().first();
        filterIndex = std::max<int>(static_cast<int>(filters.indexOf(dialog.selectedNameFilter())), 0);
        const std::string path = qt::fromQString(chosen);
        if (qt::toQString(path) == chosen) return FileChoice{true, path, filterIndex};
        // The system keeps names as Windows-1252: this one cannot be kept.
        // It is named by the bytes the file system would be given.
        const QByteArray bytes = QFile::encodeName(chosen);
        const std::string message =
            unnamableNameText(bytes.toStdString()) + "\nPlease choose another name.";
        showMessage(message.c_str(), request.title.c_str(), mb::ok | mb::iconExclamation);
        const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
        dialog.setDirectory(chosen.left(slash + 1));
        name.clear();
    }
}

}  // namespace

FileChoice openFileDialog(const FileDialogRequest& request) { return run(false, request); }

FileChoice saveFileDialog(const FileDialogRequest& request) { return run(true, request); }

FileChoice ScriptedFileChooser::answer(bool save, const FileDialogRequest& request) {
    shown_.push_back(ShownFileDialog{save, request});
    if (answer_) return answer_(save, request);
    return next_ < choices_.size() ? choices_[next_++] : FileChoice{};
}

}  // namespace kit
