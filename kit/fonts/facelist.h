// A list of face names, as the font-name list of the tool bar shows them.
// Items are addressed by index; select-string finds an item by the start of
// its text, as a combo box does, and makes it the selection.
#pragma once

#include <string>
#include <vector>

namespace kit {

class FaceList {
public:
    FaceList() = default;
    explicit FaceList(std::vector<std::string> faces) : faces_(std::move(faces)) {}

    // The faces installed on this system, sorted without regard to case,
    // with the usual face names of documents made elsewhere ("Arial",
    // "Courier New", "Times New Roman", "Symbol") added where the platform
    // substitutes an installed face for them.
    static FaceList installed();

    void add(const std::string& face) { faces_.push_back(face); }
    int count() const { return static_cast<int>(faces_.size()); }
    // The text of an item; empty for an index out of range.
    std::string text(int index) const;

    // Searches from the first item for the first one whose text begins with
    // `prefix`, ignoring case; it becomes the selection and its index is
    // returned. -1 when there is none (the selection stays).
    int selectString(const std::string& prefix);
    int selection() const { return selection_; }

private:
    std::vector<std::string> faces_;  // single-byte Windows-1252 text
    int selection_ = -1;
};

}  // namespace kit
