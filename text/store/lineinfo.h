// The base of the data an editor attaches to a line of the text store (a
// document's paragraph specification). The line owns its attachment and
// destroys it through the virtual destructor; the attachment moves with the
// line into the undo texts and back.
#pragma once

#include <cstddef>

class qLineInfo {
public:
    virtual ~qLineInfo() = default;

    // Attachments live on the system heap: `new` answers null when the heap
    // refuses, and never throws.
    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* p) noexcept;
};
