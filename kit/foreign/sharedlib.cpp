#include "sharedlib.h"

#include <dlfcn.h>

#include "kit/fonts/text_codec.h"
#include "kit/system/headless.h"

namespace kit {

namespace {

// The file system's UTF-8 form of a Windows-1252 path.
std::string systemPath(const std::string& path1252) {
    std::string out;
    out.reserve(path1252.size() + 8);
    for (unsigned char byte : path1252) {
        const char32_t c = codePointOf1252(byte);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

bool SharedLibrary::open(const std::string& path, std::string* why) {
    close();
    // What the library does may read the home or the temporary folder.
    needPrivateHome();
    // A name without a slash would be searched for along the loader's
    // paths; the system names its libraries by folder.
    std::string file = systemPath(path);
    if (file.find('/') == std::string::npos) file.insert(0, "./");
    handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_ && why) {
        const char* reason = ::dlerror();
        *why = reason ? reason : "";
    }
    return handle_ != nullptr;
}

void SharedLibrary::close() {
    if (!handle_) return;
    ::dlclose(handle_);
    handle_ = nullptr;
}

void* SharedLibrary::symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    return ::dlsym(handle_, name);
}

}  // namespace kit
