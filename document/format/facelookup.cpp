#include "document/format/facelookup.h"

#include "kit/fonts/facelist.h"
#include "kit/system/application.h"

namespace {

kit::FaceList* chosen = nullptr;

// Windows-1252 letters folded to one case (ASCII, the Latin-1 letters and
// the four pairs of the 0x80 row).
unsigned char fold(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    switch (c) {
        case 0x8A: return 0x9A;
        case 0x8C: return 0x9C;
        case 0x8E: return 0x9E;
        case 0x9F: return 0xFF;
        default: return c;
    }
}

bool sameFace(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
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
