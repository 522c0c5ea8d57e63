// The headless runner: opens a program file, links it, runs it to its end
// through the executor in the application's idle passes, and reports the
// printed text, the final status and the main body's variables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/docrun.h"

class qVar;

namespace tools {

// A variable's value as the runner prints it: every digit, the blank padding
// dropped; "undefined" when it has none.
std::string valueText(const qVar& v);

struct RunReport {
    // False when the file could not be opened, read or linked; `failure`
    // then holds the reason and nothing ran.
    bool ran = false;
    std::string failure;
    std::string output;
    // The last answer of the run loop and its status word.
    int result = 0;
    int status = 0;
    // "End of program", or the message of the error that stopped the run.
    std::string finalStatus;
    // "name = value" for each named variable of the main body.
    std::vector<std::string> variables;
    std::uint64_t ops = 0;
    int slices = 0;
    // The files of the document run that could not be written.
    std::vector<UnwrittenFile> unwritten;
    // What its saves said of files they left behind ("Saved, but unable to
    // remove /w/x~.$$$: Permission denied").
    std::vector<std::string> saveNotes;
};

// Runs the program. Slices are run from an idle task of the application
// once one exists (before that directly, one after another). A run that is still
// going after maxSlices slices (when positive) is stopped and reported so.
//
// The program reads its input from a real input-file view holding
// `inputFile` (a failure when it cannot be read), else the input file the
// program names (resolved in the program's folder as data-file names are;
// an empty view when it cannot be read); a program that names none gets no
// input view. The view is rewound and read-only for the run.
//
// With `documents` the run is a document run (tools/docrun.h): the program
// runs into its Draft with its Report beside it, and the documents named
// are written at the end; the printed text is reported all the same.
//
// With `generalPath` every op takes its general action (the executor's
// fast paths, and with them the internal code, are off).
RunReport runProgramFile(const std::string& path, int maxSlices = 0, const std::string& inputFile = {},
                         const std::vector<DocumentOutput>& documents = {}, bool generalPath = false);

// The report as cvrun prints it: the output text, then the final status,
// then the variables, one per line.
std::string formatReport(const RunReport& report);

}  // namespace tools
