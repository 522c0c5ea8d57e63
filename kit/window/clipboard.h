// The clipboard, in the formats the system exchanges: text (Windows-1252
// with CR LF line ends inside the system; UTF-8 with LF on the clipboard,
// as the desktop's programs read and write it), data under a
// registered format name ("Pelmor-Document" travels as
// application/x-pelmor-document), metafile pictures (placeable WMF bytes,
// image/x-wmf) and bitmaps (image/png).
//
// As on the window system, clear() empties the clipboard and each format set
// afterwards is added to its contents, so one copy can offer several formats.
// Tests install an in-memory clipboard in place of the system's.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "kit/draw/bitmap.h"

namespace kit {

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // The raw formats, by MIME type. put adds a format to the contents (or
    // replaces that format) and answers whether the clipboard took it.
    virtual void clear() = 0;
    virtual bool put(std::string_view mimeType, std::string_view bytes) = 0;
    virtual bool has(std::string_view mimeType) const = 0;
    virtual bool get(std::string_view mimeType, std::string& bytes) const = 0;

    bool setText(std::string_view text);
    bool hasText() const;
    // False (and `text` empty) when the clipboard holds no text. Characters
    // outside Windows-1252 read as `unmapped`.
    bool text(std::string& text, char unmapped = '?') const;

    bool setData(std::string_view formatName, std::string_view bytes);
    bool hasData(std::string_view formatName) const;
    bool data(std::string_view formatName, std::string& bytes) const;

    bool setMetafile(std::string_view placeableWmf);
    bool hasMetafile() const;
    bool metafile(std::string& bytes) const;

    bool setBitmap(const Bitmap& bitmap);
    bool hasBitmap() const;
    bool bitmap(Bitmap& bitmap) const;
};

// The MIME type of a registered format name: "application/x-" and the name
// in lower case ("Pelmor-Document" → "application/x-pelmor-document").
std::string clipboardMimeType(std::string_view formatName);

// The clipboard in use: the system's unless a test installed another.
Clipboard& clipboard();

// An in-memory clipboard for tests.
class MemoryClipboard : public Clipboard {
public:
    void clear() override { formats_.clear(); }
    bool put(std::string_view mimeType, std::string_view bytes) override;
    bool has(std::string_view mimeType) const override;
    bool get(std::string_view mimeType, std::string& bytes) const override;
    // When set, the clipboard takes nothing (as one that another program
    // holds open).
    void refuse(bool on) { refusing_ = on; }

private:
    std::map<std::string, std::string, std::less<>> formats_;
    bool refusing_ = false;
};

// Puts a clipboard in place of the one in use for the guard's lifetime.
class ScopedClipboard {
public:
    explicit ScopedClipboard(Clipboard& clipboard);
    ~ScopedClipboard();
    ScopedClipboard(const ScopedClipboard&) = delete;
    ScopedClipboard& operator=(const ScopedClipboard&) = delete;

private:
    Clipboard* previous_;
};

}  // namespace kit
