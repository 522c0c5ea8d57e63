#include "kit/fonts/font.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "kit/qt/fonts/font_face.h"
#include "kit/qt/fonts/fonts.h"
#include "kit/qt/fonts/text.h"

namespace kit {

namespace {

// Face names of the old window system that no installed family carries and
// fontconfig does not alias, with the face that serves them.
struct FaceAlias {
    const char* name;
    const char* face;
};
constexpr FaceAlias kFaceAliases[] = {
    {"Helv", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
};

QString familyFor(const std::string& face) {
    const QString name = qt::toQString(face);
    for (const FaceAlias& alias : kFaceAliases)
        if (name.compare(QLatin1String(alias.name), Qt::CaseInsensitive) == 0) return QLatin1String(alias.face);
    return name;
}

bool failCreation = false;

// Faces that documents made elsewhere name and that this system serves by
// substitution (the metric twins, the Symbol-encoded face): they count as
// installed although no family carries the name.
constexpr const char* kSubstitutedFaces[] = {"Arial", "Courier New", "Times New Roman", "Symbol"};


// The pixel size whose cell (ascent plus descent) is `cellHeight` pixels.
int pixelSizeForCell(QFont font, int cellHeight) {
    constexpr int reference = 1000;
    font.setPixelSize(reference);
    const QFontMetricsF metrics(font);
    const qreal cell = metrics.ascent() + metrics.descent();
    if (cell <= 0) return cellHeight;
    return std::max(1, static_cast<int>(std::lround(cellHeight * reference / cell)));
}

}  // namespace

std::unique_ptr<Font> Font::create(const FontRequest& request) {
    if (failCreation) return nullptr;
    std::unique_ptr<State> state(new (std::nothrow) State);
    if (!state) return nullptr;
    QFont& font = state->font;
    font.setFamily(familyFor(request.face));
    // Pitch and family are hints for the matching when the face is missing.
    if ((request.pitchAndFamily & 3) == pitch::fixed) font.setFixedPitch(true);
    switch (request.pitchAndFamily & 0xF0) {
    case family::roman: font.setStyleHint(QFont::Serif); break;
    case family::swiss: font.setStyleHint(QFont::SansSerif); break;
    case family::modern: font.setStyleHint(QFont::TypeWriter); break;
    default: break;
    }
    if (request.height < 0)
        font.setPixelSize(std::min(-static_cast<std::int64_t>(request.height), std::int64_t{kMaxFontPixels}));
    else if (request.height > 0) font.setPixelSize(pixelSizeForCell(font, std::min(request.height, kMaxFontPixels)));
    else font.setPixelSize(std::max(1, QFontInfo(QGuiApplication::font()).pixelSize()));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(request.weight == 0 ? 400 : request.weight, 1, 1000)));
    font.setItalic(request.italic);
    font.setUnderline(request.underline);
    font.setKerning(false);  // text widths add up byte by byte
    std::unique_ptr<Font> result(new (std::nothrow) Font(request, std::move(state)));
    return result;
}

Font::Font(const FontRequest& request, std::unique_ptr<State> state) : request_(request), d_(std::move(state)) {}
Font::~Font() = default;

std::string Font::matchedFace() const { return qt::fromQString(QFontInfo(d_->font).family()); }
int Font::pixelSize() const { return d_->font.pixelSize(); }
bool Font::fixedPitch() const { return QFontInfo(d_->font).fixedPitch(); }

FaceDescription describeFace(const std::string& face) {
    FaceDescription description;
    const QString name = qt::toQString(face);
    if (name.isEmpty() || !qt::isKnownFace(name)) return description;
    description.found = true;
    QFont font(name);
    const QFontInfo info(font);
    const bool fixed = info.fixedPitch();
    description.pitch = fixed ? pitch::fixed : pitch::variable;
    description.family = fixed ? family::modern : family::dontCare;
    const bool symbolic = name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0 ||
                          QFontDatabase::writingSystems(info.family()).contains(QFontDatabase::Symbol);
    description.charSet = symbolic ? charset::symbol : charset::ansi;
    return description;
}

void failFontCreationForTesting(bool fail) { failCreation = fail; }

namespace qt {

const QFont& qfontOf(const Font& font) { return font.state().font; }

QStringList substitutedFaces() {
    QStringList served;
    const QString fallback = QFontInfo(QFont(QStringLiteral("pelmor-no-such-face"))).family();
    for (const char* face : kSubstitutedFaces) {
        const QString name = QString::fromLatin1(face);
        // Only a name that the matching maps onto an installed family counts;
        // the fallback face that any unknown name gets does not.
        const QString matched = QFontInfo(QFont(name)).family();
        if (matched.compare(fallback, Qt::CaseInsensitive) != 0) served.append(name);
    }
    return served;
}

bool isKnownFace(const QString& face) {
    return QFontDatabase::families().contains(face, Qt::CaseInsensitive) ||
           substitutedFaces().contains(face, Qt::CaseInsensitive);
}

}  // namespace qt

}  // namespace kit
