// The data-file routines of the variable record: opening, closing,
// measuring, seeking and deleting a program's data files, and reading and
// writing values, lists, tables and lines through them. A string variable
// may stand in for the file in the value reads and writes: values are then
// parsed from its text or appended to it.
//
// Which element forms are used and what the text looks like is the value
// classes' business; these routines decide when a file is opened, the order
// of the reads and writes, the line structure around them and the errors.
#include <cmath>
#include <istream>
#include <string>

#include "core/runtime/errors.h"
#include "values/file/datafile.h"
#include "values/file/streamnumber.h"
#include "values/typecodes.h"
#include "values/value/qdata.h"
#include "var.h"
#include "varfail.h"

namespace {

constexpr int kEnd = std::char_traits<char>::eof();

bool isBlank(int c) { return c == ' ' || (c >= 9 && c <= 13); }

// Stores the code with the record's name (null for a missing record).
void fail(int* err, const char** name, int code, const qVar* offender) {
    varfail::report(err, name, code, offender);
}

// The data file that a variable holds, or null after storing why not:
// 37 when the variable itself is missing, 25 when it is no data file, 26
// when it has no value.
qDataFile* fileOf(qVar* v, int* err, const char** name) {
    if (v == nullptr) {
        fail(err, name, errStack, nullptr);
        return nullptr;
    }
    if (v->type != kTypeDataFile) {
        fail(err, name, errType, v);
        return nullptr;
    }
    if (v->value == nullptr) {
        fail(err, name, errUndefinedVariable, v);
        return nullptr;
    }
    // Only the open routine makes type-1 values; anything else in such a
    // record is treated as a wrong type rather than trusted.
    auto* file = dynamic_cast<qDataFile*>(v->value);
    if (file == nullptr) fail(err, name, errType, v);
    return file;
}

// Reads open an existing file without truncating it and never create one.
bool openForReading(qDataFile* file) {
    if (!file->isOpen() && file->exists()) file->open();
    return file->isOpen() && !file->isBad();
}

// The first write to a file that nothing has opened empties or creates it.
bool openForWriting(qDataFile* file) {
    if (!file->isOpen()) file->clear();
    if (file->isBad()) return false;
    // A read that ran into the end of the file leaves the stream refusing
    // output; writing there appends, so only a bad state may stop it.
    file->stream().clear(file->stream().rdstate() & std::ios_base::badbit);
    return true;
}

// Takes the blanks that follow an element up to the end of its line. True
// when the line feed was met (and taken); any other character stays for
// the next read. Running into the end of the file marks the stream.
bool takeBlanksToLineEnd(std::iostream& stream) {
    std::streambuf* sb = stream.rdbuf();
    for (;;) {
        const int c = sb->sgetc();
        if (c == kEnd) {
            stream.setstate(std::ios_base::eofbit);
            return false;
        }
        if (c == '\n') {
            sb->sbumpc();
            return true;
        }
        if (!isBlank(c)) return false;
        sb->sbumpc();
    }
}

// Discards up to and including the next line feed, or to the end of the file.
void discardRestOfLine(std::iostream& stream) {
    std::streambuf* sb = stream.rdbuf();
    for (;;) {
        const int c = sb->sbumpc();
        if (c == kEnd) {
            stream.setstate(std::ios_base::eofbit);
            return;
        }
        if (c == '\n') return;
    }
}

// Gives an undefined target the given type as a zero scalar; false after
// storing 36 (naming the target) when the value cannot be made.
bool defineAsScalar(qVar* target, int type, int* err, const char** name) {
    int local = 0;
    qVar made;
    made.makeWithShape(qVar::KIND_PLAIN, type, 0, nullptr, &local);
    if (made.value == nullptr) {
        fail(err, name, errMemory, target);
        return false;
    }
    target->moveFrom(&made);
    return true;
}

// The listed value at position i of count, in the order they were pushed.
qVar* listed(const qExStack& stack, int count, int i) { return stack.below(count - 1 - i); }

// The number of rows of a table column: 1 for a scalar, else its first extent.
std::uint32_t rowsOf(const qVar* v) { return v->dimCount == 0 ? 1u : v->dims[0]; }

// The checks of the table columns, top first: present (37), defined (26)
// and at most maxDims dimensions (8). Answers the number of rows (the
// longest column), 0 after an error.
std::uint32_t checkColumns(const qExStack& stack, int count, int maxDims, int* err, const char** name) {
    std::uint32_t rows = 1;
    for (int k = 0; k < count; ++k) {
        const qVar* v = stack.below(k);
        int code = 0;
        if (v == nullptr)
            code = errStack;
        else if (v->value == nullptr)
            code = errUndefinedVariable;
        else if (v->dimCount > maxDims || (v->dimCount > 0 && v->dims == nullptr))
            code = errDimension;
        if (code) {
            fail(err, name, code, v);
            return 0;
        }
        if (v->dimCount > 0 && v->dims[0] > rows) rows = v->dims[0];
    }
    return rows;
}

}  // namespace

// --- opening and closing ----------------------------------------------------------------

void qVar::openDataFile(qVar* file, qExStack& stack, int* err, const char** name, bool binary) {
    if (!valueerror::stops(err)) {
        const qVar* top = stack.top();
        int code = 0;
        if (top == nullptr)
            code = errStack;
        else if (top->value == nullptr)
            code = errUndefinedVariable;
        else if (top->dimCount != 0)
            code = errDimension;
        else if (top->type != kTypeString)
            code = errType;
        else if (file == nullptr)
            code = errStack;
        if (code) {
            fail(err, name, code, code == errStack ? nullptr : top);
        } else {
            // Taken before the old value goes: the name may be the variable's own.
            const qString fileName = top->value->getString();
            qVar empty;
            file->moveFrom(&empty);
            file->kind = KIND_PLAIN;
            file->type = kTypeDataFile;
            file->dimCount = 0;
            file->value = new qDataFile(fileName, binary);
            file->markChanged();
            if (file->value == nullptr) fail(err, name, errMemory, file);
        }
    }
    stack.pop();
}

void qVar::setDataFileDirectory(qVar* file, const qString& workDir, int* err, const char** name) {
    if (valueerror::stops(err)) return;
    if (qDataFile* f = fileOf(file, err, name)) f->setDirectory(workDir);
}

void qVar::closeDataFile(qVar* file, int* err, const char** name) {
    // Runs after an error as well, so that the file is closed; a failed check
    // then must not replace the error that is being handled.
    if (valueerror::stops(err)) {
        int ignored = 0;
        const char* ignoredName = nullptr;
        if (qDataFile* f = fileOf(file, &ignored, &ignoredName)) f->close();
        return;
    }
    if (qDataFile* f = fileOf(file, err, name)) f->close();
}

// --- queries ----------------------------------------------------------------------------

double qVar::dataFileSize(qVar* file, int* err, const char** name) {
    if (valueerror::stops(err)) return 0.0;
    qDataFile* f = fileOf(file, err, name);
    if (f == nullptr) return 0.0;
    if (f->isOpen()) {
        if (f->isBad()) {
            fail(err, name, errFileOpen, file);
            return 0.0;
        }
        return f->size();
    }
    if (!f->exists()) {
        fail(err, name, errFileOpen, file);
        return 0.0;
    }
    // Opened for the measurement only. A name that exists but cannot be
    // opened (a folder, a file without read permission) has no size to give.
    f->open();
    const bool usable = !f->isBad();
    const double size = usable ? f->size() : 0.0;
    f->close();
    if (!usable) fail(err, name, errFileOpen, file);
    return size;
}

double qVar::dataFilePosition(qVar* file, int* err, const char** name) {
    if (valueerror::stops(err)) return 0.0;
    qDataFile* f = fileOf(file, err, name);
    if (f == nullptr) return 0.0;
    if (f->isOpen() ? f->isBad() : !f->exists()) {
        fail(err, name, errFileOpen, file);
        return 0.0;
    }
    return f->position();
}

bool qVar::dataFileAtEnd(qVar* file, int* err, const char** name) {
    if (valueerror::stops(err)) return false;
    qDataFile* f = fileOf(file, err, name);
    // A closed file keeps no position, so it is at no end; its stream may
    // still carry the state of the reads before it was closed.
    return f != nullptr && f->isOpen() && f->atEnd();
}

bool qVar::dataFileExists(qVar* file, int* err, const char** name) {
    if (valueerror::stops(err)) return false;
    qDataFile* f = fileOf(file, err, name);
    return f != nullptr && f->exists() != 0;
}

// --- moving and deleting ----------------------------------------------------------------

void qVar::seekDataFile(qVar* file, qExStack& stack, int* err, const char** name) {
    if (!valueerror::stops(err)) {
        if (qDataFile* f = fileOf(file, err, name)) {
            f->open();
            const qVar* top = stack.top();
            int code = 0;
            if (f->isBad())
                fail(err, name, errFileOpen, file);
            else if (top == nullptr)
                code = errStack;
            else if (top->value == nullptr)
                code = errUndefinedVariable;
            else if (top->dimCount != 0)
                code = errDimension;
            else if (top->type != kTypeReal)
                code = errType;
            if (code) fail(err, name, code, top);
            if (!valueerror::stops(err)) {
                const double pos = static_cast<double>(top->value->getReal());
                // Compared quietly, as in the seek itself.
                if (std::isgreater(pos, 0.0) && std::floor(pos) != pos)
                    fail(err, name, errFilePosition, file);
                else
                    f->seek(pos);
            }
        }
    }
    stack.pop();
}

void qVar::deleteDataFile(qVar* file, int* err, const char** name) {
    if (valueerror::stops(err)) return;
    if (qDataFile* f = fileOf(file, err, name)) f->remove();
}

// --- reading ----------------------------------------------------------------------------

void qVar::readValuesFromFile(qVar* file, qExStack& stack, int count, int* err, const char** name) {
    if (count < 0) count = 0;
    qDataFile* f = nullptr;
    qVar* text = nullptr;
    bool ready = false;
    if (valueerror::stops(err)) {
        // only the operands go
    } else if (file == nullptr) {
        fail(err, name, errStack, nullptr);
    } else if (file->type == kTypeString) {
        if (file->value == nullptr)
            fail(err, name, errUndefinedVariable, file);
        else
            text = file, ready = true;
    } else if ((f = fileOf(file, err, name)) != nullptr) {
        if (openForReading(f))
            ready = true;
        else
            fail(err, name, errFileOpen, file);
    }

    std::uint32_t offset = 0;
    for (int i = 0; ready && i < count && !valueerror::stops(err); ++i) {
        qVar* target = listed(stack, count, i);
        if (target == nullptr) {
            fail(err, name, errStack, nullptr);
            break;
        }
        if (target->value == nullptr && !defineAsScalar(target, kTypeReal, err, name)) break;
        if (f && f->atEnd()) {
            fail(err, name, errEndOfFile, file);
            break;
        }
        if (f)
            target->value->readFromFile(target->dims, f);
        else
            target->value->parseTextAt(target->dims, text->value, &offset);
        target->markChanged();
        if (f && f->isBad()) fail(err, name, errFileRead, file);
    }

    if (ready && f && !f->isBinary() && !valueerror::stops(err)) {
        // The rest of the line the values came from goes with them.
        std::iostream& in = f->stream();
        if (!f->atEnd()) takeBlanksToLineEnd(in);
        if (f->isBad()) fail(err, name, errFileRead, file);
    }
    stack.popN(count);
}

void qVar::readTableFromFile(qVar* file, qExStack& stack, int count, int* err, const char** name) {
    if (count < 0) count = 0;
    qDataFile* f = nullptr;
    std::uint32_t rows = 0;
    if (!valueerror::stops(err) && (f = fileOf(file, err, name)) != nullptr) {
        if (f->isBinary())
            fail(err, name, errType, file);
        else if (!openForReading(f))
            fail(err, name, errFileOpen, file);
        else
            rows = checkColumns(stack, count, 2, err, name);
    }

    for (std::uint32_t r = 0; r < rows && !valueerror::stops(err); ++r) {
        std::iostream& in = f->stream();
        bool lineEnded = false;
        for (int i = 0; i < count && !lineEnded; ++i) {
            if (f->atEnd()) {
                fail(err, name, errEndOfFile, file);
                break;
            }
            qVar* column = listed(stack, count, i);
            column->markChanged();
            if (rowsOf(column) <= r) continue;
            if (column->dimCount < 2) {
                column->value->readElementFromFile(column->dimCount == 0 ? 0 : r, f);
                lineEnded = takeBlanksToLineEnd(in);
            } else {
                qData* row = column->value->getElementAt(r);
                for (std::uint32_t j = 0; row && j < column->dims[1] && !lineEnded; ++j) {
                    row->readElementFromFile(j, f);
                    lineEnded = takeBlanksToLineEnd(in);
                }
            }
            if (f->isBad()) break;
        }
        if (f->isBad()) {
            fail(err, name, errFileRead, file);
            break;
        }
        if (!lineEnded && !valueerror::stops(err) && !f->atEnd()) discardRestOfLine(in);
    }
    stack.popN(count);
}

void qVar::readLineFromFile(qVar* file, qExStack& stack, int* err, const char** name) {
    qDataFile* f = nullptr;
    if (!valueerror::stops(err) && (f = fileOf(file, err, name)) != nullptr) {
        if (f->isBinary())
            fail(err, name, errType, file);
        else if (!openForReading(f))
            fail(err, name, errFileOpen, file);
    }
    if (f && !valueerror::stops(err)) {
        qVar* target = stack.top();
        // An empty entry still takes its line, which then goes unused.
        qVar discarded;
        if (stack.empty()) {
            fail(err, name, errStack, nullptr);
        } else if (target == nullptr) {
            target = &discarded;
            defineAsScalar(target, kTypeString, err, name);
        } else if (target->value == nullptr) {
            defineAsScalar(target, kTypeString, err, name);
        } else if (target->type != kTypeString) {
            fail(err, name, errType, target);
        }
        if (!valueerror::stops(err)) {
            if (f->atEnd()) {
                fail(err, name, errEndOfFile, file);
            } else {
                target->value->readLineFromFile(target->dims, f);
                target->markChanged();
                if (f->isBad()) fail(err, name, errFileRead, file);
            }
        }
    }
    stack.pop();
}

// --- writing ----------------------------------------------------------------------------

void qVar::writeValuesToFile(qVar* file, qExStack& stack, int count, int precision, int width,
                             std::uint32_t formatFlags, double zeroThreshold, int* err, const char** name,
                             bool lineEnd) {
    if (count < 0) count = 0;
    qDataFile* f = nullptr;
    qVar* text = nullptr;
    bool ready = false;
    if (valueerror::stops(err)) {
        // only the operands go
    } else if (file == nullptr) {
        fail(err, name, errStack, nullptr);
    } else if (file->type == kTypeString) {
        if (file->value == nullptr)
            fail(err, name, errUndefinedVariable, file);
        else
            text = file, ready = true;
    } else if ((f = fileOf(file, err, name)) != nullptr) {
        if (lineEnd && f->isBinary())
            fail(err, name, errType, file);
        else if (!openForWriting(f))
            fail(err, name, errFileOpen, file);
        else
            ready = true;
    }

    if (ready && f && !f->isBinary()) {
        streamnumber::setClassicFlags(f->stream(), formatFlags);
        f->stream().precision(precision);
    }
    for (int i = 0; ready && i < count && !valueerror::stops(err); ++i) {
        const qVar* v = listed(stack, count, i);
        if (v == nullptr) {
            fail(err, name, errStack, nullptr);
            break;
        }
        if (v->value == nullptr) {
            fail(err, name, errUndefinedVariable, v);
            break;
        }
        if (f) {
            v->value->writeToFile(v->dims, f, width, &zeroThreshold);
            if (f->isBad()) fail(err, name, errFileWrite, file);
        } else {
            v->value->formatIntoText(v->dims, text->value, precision, width, static_cast<int>(formatFlags),
                                     &zeroThreshold);
            text->markChanged();
        }
    }
    if (ready && f && lineEnd && !valueerror::stops(err)) {
        f->stream().put('\n');
        if (f->isBad()) fail(err, name, errFileWrite, file);
    }
    stack.popN(count);
}

void qVar::writeTableToFile(qVar* file, qExStack& stack, int count, int precision, int width,
                            std::uint32_t formatFlags, double zeroThreshold, int* err, const char** name) {
    if (count < 0) count = 0;
    qDataFile* f = nullptr;
    std::uint32_t rows = 0;
    if (!valueerror::stops(err) && (f = fileOf(file, err, name)) != nullptr) {
        if (f->isBinary())
            fail(err, name, errType, file);
        else if (!openForWriting(f))
            fail(err, name, errFileOpen, file);
        else
            rows = checkColumns(stack, count, 1, err, name);
    }
    if (rows > 0) {
        std::iostream& out = f->stream();
        streamnumber::setClassicFlags(out, formatFlags);
        out.precision(precision);
        for (std::uint32_t r = 0; r < rows; ++r) {
            for (int i = 0; i < count; ++i) {
                const qVar* column = listed(stack, count, i);
                if (rowsOf(column) > r) column->value->writeElementToFile(r, f, width, &zeroThreshold);
            }
            out.put('\n');
            if (f->isBad()) {
                fail(err, name, errFileWrite, file);
                break;
            }
        }
    }
    stack.popN(count);
}
