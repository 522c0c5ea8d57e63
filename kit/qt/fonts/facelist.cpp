/*
 * Builds a list of font faces, the installed families plus the names served by substitution,
 * sorted without regard to case, and looks entries up by index or prefix.
 */
#include "kit/fonts/facelist.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>

#include "kit/qt/fonts/fonts.h"
#include "kit/qt/fonts/text.h"

namespace kit {

FaceList FaceList::installed() {
    QStringList names = QFontDatabase::families();
    // The check keeps a substituted name that is also installed from being listed twice.
    for (const QString& name : qt::substitutedFaces())
        if (!names.contains(name, Qt::CaseInsensitive)) names.append(name);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    std::vector<std::string> faces;
    faces.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names) faces.push_back(qt::fromQString(name));
    return FaceList(std::move(faces));
}

std::string FaceList::text(int index) const {
    if (index < 0 || index >= count()) return {};
    return faces_[static_cast<std::size_t>(index)];
}

// The first match in list order wins, so "cour" picks "Courier" ahead of "Courier New". Without a
// match the earlier selection stays.
int FaceList::selectString(const std::string& prefix) {
    const QString wanted = qt::toQString(prefix);
    for (int i = 0; i < count(); ++i) {
        if (qt::toQString(faces_[static_cast<std::size_t>(i)]).startsWith(wanted, Qt::CaseInsensitive)) {
            selection_ = i;
            return i;
        }
    }
    return -1;
}

}  // namespace kit
