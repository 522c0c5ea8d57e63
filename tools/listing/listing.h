// The listing language of the test assembler: the text form of a program
// file (tools/README.md describes it with a complete example). Parsing
// checks names and numbers as it goes and answers the first error with its
// line; printing gives the canonical listing, which parses back to the same
// image.
#pragma once

#include <optional>
#include <string>

#include "progimage.h"

namespace tools {

struct ListingError {
    int line = 0;
    std::string message;
    std::string text() const { return "line " + std::to_string(line) + ": " + message; }
};

std::optional<ProgramImage> parseListing(const std::string& text, ListingError& error);
std::string printListing(const ProgramImage& program);

// The two programs' work: a listing to a program file, a program file to
// its listing. False / nothing with a message on failure.
bool assembleListing(const std::string& text, const std::string& outPath, std::string& error);
std::optional<std::string> disassembleFile(const std::string& path, std::string& error);

}  // namespace tools
