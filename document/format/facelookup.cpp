#include "document/format/facelookup.h"

#include "document/encoding/letters.h"
#include "kit/fonts/facelist.h"
#include "kit/system/application.h"

namespace {

kit::FaceList* chosen = nullptr;

bool sameFace(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (doctext::lowerCase(static_cast<std::uint8_t>(a[i])) != doctext::lowerCase(static_cast<std::uint8_t>(b[i])))
            return false;
    return true;
}

}  // namespace

kit::FaceList* appFaceList() {
    if (chosen) return chosen;
    // Without the application (the command-line tools) the platform's font
    // list cannot be asked: no face counts as installed, and documents keep
    // their faces as stored.
    static kit::FaceList none;
    if (!kit::Application::instance()) return &none;
    static kit::FaceList installed = kit::FaceList::installed();
    return &installed;
}

void setAppFaceList(kit::FaceList* list) { chosen = list; }

int findFace(const qString& face) {
    const kit::FaceList* list = appFaceList();
    for (int i = 0; i < list->count(); ++i)
        if (sameFace(list->text(i), face)) return i;
    return -1;
}
