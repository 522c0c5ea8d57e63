// The object classes by type letter: the one table through which document
// bodies and tapes turn a stored letter into an object. Until an object
// class is built, its letter makes a kept record (keptobject.h), which keeps
// the stored bytes and writes them back; the class's own Part registers its
// maker here when it lands.
#pragma once

#include "interp/io/output.h"

class qDocInfo;
class qObject;

// Builds an empty object of a class for the owner, ready to read its record
// (a graph, image, table or variable text without its initial settings);
// null when the object cannot be allocated.
using qObjectMaker = qObject* (*)(qDocInfo* owner);

struct qObjectFactory {
    char letter;
    qObjectMaker make;
};

// The letters in the order the readers compare them: variable text, table,
// graph, image, picture, equation.
inline constexpr char kObjectLetters[6] = {'X', 'T', 'G', 'I', 'P', 'E'};

// The maker of a letter; null for a letter that names no class.
qObjectMaker objectMaker(char letter);
// Replaces the maker of one of the six letters (false for any other
// letter); null puts the kept record back.
bool setObjectMaker(char letter, qObjectMaker make);

// The Draft's maker of a graph that a running program inserts: trace i
// from tables[0..3][i] (Y, X, error bars, legend text), count from 1 to
// 16; null when the graph cannot be made. While no hook is set, the Draft
// keeps such a graph as a kept record (outputobjects.h).
using qProgramObjectHook = qObject* (*)(qDocInfo* owner, qVar* const (*tables)[qOutputTarget::maxTraces], int count);
void setProgramGraphHook(qProgramObjectHook hook);
qProgramObjectHook programGraphHook();

// The Draft's maker of an image from a program's variables (x, y, matrix,
// palette; any may be null), its snapshot taken; null when it cannot be
// made. While no hook is set, no image can be inserted.
class qVar;
using qProgramImageHook = qObject* (*)(qDocInfo* owner, qVar* x, qVar* y, qVar* matrix, qVar* palette);
void setProgramImageHook(qProgramImageHook hook);
qProgramImageHook programImageHook();
// The Draft's maker of a table that a running program inserts: column i
// shows tables[0][i] under the text of tables[1][i], count from 1 to 16;
// null when the table cannot be made whole. While no hook is set, the
// Draft keeps such a table as a kept record.
void setProgramTableHook(qProgramObjectHook hook);
qProgramObjectHook programTableHook();
