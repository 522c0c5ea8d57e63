// The RTF export of a whole document: its prolog, header and footer groups
// and main text. The paragraph writer writes the text of laid-out paragraphs
// only, so the caller runs any pending layout to its end first.
#pragma once

#include <iosfwd>

class qDocModel;

// 1 when the stream is good at the end.
int writeRtfDocument(qDocModel& doc, std::ostream& out);
