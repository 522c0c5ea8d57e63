/*
 * Gives the program one clipboard interface for text, named private formats, metafiles and
 * bitmaps. The typed calls convert their data and pass it on as bytes under a MIME type to put,
 * has and get, which a system clipboard built on Qt and one held in memory each implement. Callers
 * reach the current one through clipboard(), and ScopedClipboard can swap in another for a while.
 * Because the conversions sit above those three calls, they are the same for either store.
 */
#include "kit/window/clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cctype>

#include "kit/fonts/text_codec.h"
#include "kit/qt/draw/bitmaps.h"
#include "kit/qt/fonts/text.h"

namespace kit {

namespace {

constexpr std::string_view textType = "text/plain";
constexpr std::string_view metafileType = "image/x-wmf";
constexpr std::string_view bitmapType = "image/png";

QString qtype(std::string_view mimeType) { return QString::fromLatin1(mimeType.data(), static_cast<qsizetype>(mimeType.size())); }

// The system clipboard through Qt. Each put copies the formats already there
// into the new contents, so that formats set one after another accumulate.
class SystemClipboard : public Clipboard {
public:
    void clear() override {
        if (QClipboard* c = board()) c->clear();
    }

    bool put(std::string_view mimeType, std::string_view bytes) override {
        QClipboard* c = board();
        if (!c) return false;
        auto* next = new QMimeData;
        // Setting new contents replaces the old object, so its formats must be copied out first. A
        // format of the same type is overwritten below, while the others stay; a caller who wants
        // nothing left over has to call clear first.
        if (const QMimeData* now = c->mimeData()) {
            for (const QString& format : now->formats()) next->setData(format, now->data(format));
        }
        const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
        if (mimeType == textType) {
            // Offered as UTF8_STRING and the older text targets, and under
            // the name with its character set, as desktop programs ask.
            next->setText(QString::fromUtf8(data));
            next->setData(QStringLiteral("text/plain;charset=utf-8"), data);
        } else {
            next->setData(qtype(mimeType), data);
        }
        c->setMimeData(next);
        const QMimeData* taken = c->mimeData();
        // Success is judged by reading the data back: the clipboard must now offer this type with
        // exactly the same bytes.
        return taken && taken->hasFormat(qtype(mimeType)) && taken->data(qtype(mimeType)) == data;
    }

    bool has(std::string_view mimeType) const override {
        const QClipboard* c = board();
        const QMimeData* now = c ? c->mimeData() : nullptr;
        if (!now) return false;
        return mimeType == textType ? now->hasText() : now->hasFormat(qtype(mimeType));
    }

    bool get(std::string_view mimeType, std::string& bytes) const override {
        // Emptied before anything can fail, so a false result leaves no earlier data in the
        // caller's string.
        bytes.clear();
        const QClipboard* c = board();
        const QMimeData* now = c ? c->mimeData() : nullptr;
        if (!now || !has(mimeType)) return false;
        const QByteArray data = mimeType == textType ? now->text().toUtf8() : now->data(qtype(mimeType));
        bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
        return true;
    }

private:
    static QClipboard* board() {
        // Qt's clipboard needs a GUI application. With none, or with just a QCoreApplication, this
        // gives null and the calls above report failure or do nothing.
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                              : nullptr;
    }
};

SystemClipboard systemClipboard;
// Null stands for the system clipboard; the pointer does not own what it refers to.
Clipboard* installed = nullptr;

}  // namespace

std::string clipboardMimeType(std::string_view formatName) {
    std::string type = "application/x-";
    // Names that differ in ASCII case alone share one format: "MyData" and "MYDATA" both give
    // "application/x-mydata". Other characters such as spaces are not replaced. The cast to
    // unsigned char is needed because tolower is undefined for negative values other than EOF.
    for (char c : formatName) type.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return type;
}

Clipboard& clipboard() { return installed ? *installed : systemClipboard; }

// Text goes out as the desktop reads it, UTF-8 with lines ending in LF,
// and comes back in as the system's code keeps it, lines ending in CR LF.
bool Clipboard::setText(std::string_view text) {
    QString unicode = qt::toQString(text);
    unicode.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QByteArray utf8 = unicode.toUtf8();
    return put(textType, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

bool Clipboard::hasText() const { return has(textType); }

bool Clipboard::text(std::string& text, char unmapped) const {
    std::string utf8;
    text.clear();
    if (!get(textType, utf8)) return false;
    QString unicode = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Reducing CR LF to LF first keeps existing pairs from becoming CR CR LF. The text "a\r\nb\nc"
    // passes through "a\nb\nc" and ends as "a\r\nb\r\nc".
    unicode.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\n'), QStringLiteral("\r\n"));
    text = fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(unicode.utf16()),
                                         static_cast<std::size_t>(unicode.size())),
                     unmapped);
    return true;
}

bool Clipboard::setData(std::string_view formatName, std::string_view bytes) {
    return put(clipboardMimeType(formatName), bytes);
}

bool Clipboard::hasData(std::string_view formatName) const { return has(clipboardMimeType(formatName)); }

bool Clipboard::data(std::string_view formatName, std::string& bytes) const {
    return get(clipboardMimeType(formatName), bytes);
}

bool Clipboard::setMetafile(std::string_view placeableWmf) { return put(metafileType, placeableWmf); }

bool Clipboard::hasMetafile() const { return has(metafileType); }

bool Clipboard::metafile(std::string& bytes) const { return get(metafileType, bytes); }

bool Clipboard::setBitmap(const Bitmap& bitmap) {
    std::vector<std::uint8_t> png;
    // An empty bitmap or a failed encoding returns here, before put, so the clipboard keeps what
    // it had.
    if (bitmap.isEmpty() || !bitmap.pngBytes(&png)) return false;
    return put(bitmapType, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

bool Clipboard::hasBitmap() const { return has(bitmapType); }

bool Clipboard::bitmap(Bitmap& bitmap) const {
    std::string png;
    if (!get(bitmapType, png)) return false;
    return bitmap.loadFromBytes(reinterpret_cast<const unsigned char*>(png.data()), png.size());
}

bool MemoryClipboard::put(std::string_view mimeType, std::string_view bytes) {
    // A refused put leaves the stored formats as they were, which lets a caller's handling of a
    // failed copy be exercised.
    if (refusing_) return false;
    formats_[std::string(mimeType)] = std::string(bytes);
    return true;
}

bool MemoryClipboard::has(std::string_view mimeType) const { return formats_.find(mimeType) != formats_.end(); }

bool MemoryClipboard::get(std::string_view mimeType, std::string& bytes) const {
    const auto it = formats_.find(mimeType);
    if (it == formats_.end()) {
        bytes.clear();
        return false;
    }
    bytes = it->second;
    return true;
}

// Remembers what was installed before, so scopes can nest if they end in reverse order. The
// clipboard is held by address and must outlive the scope.
ScopedClipboard::ScopedClipboard(Clipboard& clipboard) : previous_(installed) { installed = &clipboard; }

ScopedClipboard::~ScopedClipboard() { installed = previous_; }

}  // namespace kit
