/*
 * Keeps a copy of each resource's picture bytes in one map by id and decodes them anew at every
 * load, so bitmaps already loaded are unaffected when an id is replaced or removed.
 */
#include "resources.h"

#include <map>
#include <new>
#include <vector>

namespace kit {

namespace {

std::map<int, std::vector<unsigned char>>& registry() {
    static std::map<int, std::vector<unsigned char>> resources;
    return resources;
}

}  // namespace

void registerBitmapResource(int id, const unsigned char* bytes, std::size_t count) {
    // Null bytes register an empty entry, so hasBitmapResource still answers true.
    if (!bytes) count = 0;
    registry()[id] = std::vector<unsigned char>(bytes, bytes + count);
}

void unregisterBitmapResource(int id) { registry().erase(id); }

bool hasBitmapResource(int id) { return registry().count(id) != 0; }

std::unique_ptr<Bitmap> loadBitmapResource(int id) {
    const auto it = registry().find(id);
    if (it == registry().end()) return nullptr;
    std::unique_ptr<Bitmap> bitmap(new (std::nothrow) Bitmap);
    if (!bitmap || !bitmap->loadFromBytes(it->second.data(), it->second.size())) return nullptr;
    return bitmap;
}

}  // namespace kit
