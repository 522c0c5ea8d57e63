// Shared objects loaded by path: the user libraries that running programs
// call. A library is opened from a file named by its full path (never
// searched for along the loader's paths), its exported symbols are looked
// up by name, and it is closed again. Loading binds every symbol at once and
// keeps the library's symbols to itself, so two libraries that export the
// same name do not disturb each other.
#pragma once

#include <string>

namespace kit {

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary() { close(); }
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads the file at `path` (Windows-1252 bytes, as the system keeps file
    // names; a name without a folder is taken from the current folder). An
    // open library is closed first. False when the file cannot be loaded;
    // `why` (when given) then holds the loader's reason.
    bool open(const std::string& path, std::string* why = nullptr);
    void close();
    bool isOpen() const { return handle_ != nullptr; }

    // The address of an exported function or variable, or null.
    void* symbol(const char* name) const;

private:
    void* handle_ = nullptr;
};

}  // namespace kit
