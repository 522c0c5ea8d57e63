// The object statement of listings: `reportobject KIND ...` and
// `draftobject KIND ...` put an object of a kind into the Report or the
// Draft, built from the statement's words and written by the object's own
// class as the file record a document body holds (the type letter, then
// the record). Objects are numbered in the order of their statements, and
// `\oN` in a paragraph's text anchors object N there.
//
// Each kind reads its own words (key=value, texts in quotes); the kinds
// are a table, to which every object class adds its entry.
#pragma once

#include <string>
#include <vector>

#include "bytewriter.h"

class qDocInfo;

namespace tools {

struct ObjectWord {
    std::string key;  // before '=', else empty
    std::string text;
    bool quoted = false;
};

// The record of an object of `kind` made for the document `owner` (whose
// colour table takes the colours the object adds); false with a message for
// a kind that is not known or words it does not take.
bool objectRecord(const std::string& kind, const std::vector<ObjectWord>& words, qDocInfo& owner, Bytes& record,
                  std::string& error);

}  // namespace tools
