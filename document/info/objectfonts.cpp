// The kept fonts of embedded objects; see objectfonts.h. A handful of fonts
// serve a document at a time, so a short list searched from the front beats
// any map, and the least recently used entry makes room for a new one.
#include "document/info/objectfonts.h"

#include <algorithm>

std::shared_ptr<const kit::Font> qObjectFontCache::get(const kit::FontRequest& request) {
    for (Entry& e : entries_)
        if (e.request == request) {
            e.used = ++clock_;
            return e.font;
        }
    kit::FontRequest described = request;
    const kit::FaceDescription face = kit::describeFace(request.face);
    described.charSet = face.charSet;
    described.pitchAndFamily = face.pitch | face.family;
    std::shared_ptr<const kit::Font> font(kit::Font::create(described));
    if (!font) return nullptr;
    ++realised_;
    if (static_cast<int>(entries_.size()) >= kCapacity) {
        auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                       [](const Entry& a, const Entry& b) { return a.used < b.used; });
        entries_.erase(oldest);
    }
    entries_.push_back({request, font, ++clock_});
    return font;
}

void qObjectFontCache::clear() { entries_.clear(); }
