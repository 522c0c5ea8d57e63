// The kinds of the object statement and the words each takes. A kind
// builds its object as a program or a document would (the class's
// constructor and initial settings), sets what the words give, and lets the
// class write its file record through a scratch file.
#include "objectlisting.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/streams/stream.h"
#include "equation/object/equation.h"
#include "kit/system/headless.h"
#include "objects/graph/graph.h"
#include "objects/image/image.h"
#include "objects/table/table.h"
#include "objects/value/valuetext.h"
#include "objects/picture/picture.h"
#include "eqbuilder.h"

namespace tools {

namespace {

struct WordError {
    std::string message;
};

// The record as the class writes it into a file, after its type letter.
Bytes fileRecordOf(qObject& object) {
    std::string path = (std::filesystem::temp_directory_path() / "cvasm-object-XXXXXX").string();
    const int fd = ::mkstemp(path.data());
    if (fd < 0) throw WordError{"cannot make a scratch file for the object"};
    ::close(fd);
    bool written = false;
    {
        qFileStream out(path.c_str(), 'w');
        written = object.writeToFile(out) == 1 && out.close();
    }
    std::ifstream in(path, std::ios::binary);
    Bytes bytes{static_cast<std::uint8_t>(object.getTypeId())};
    bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    if (!written) throw WordError{"the object cannot be written"};
    return bytes;
}

std::vector<std::string> commaList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return items;
        start = comma + 1;
    }
}

double number(const std::string& text, const char* what) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != 0) throw WordError{std::string("\"") + text + "\" is no number (" + what + ")"};
    return v;
}

// A scale: "auto", "log", "MIN,MAX" or "MIN,MAX,STEP", the limits after
// "log," on a logarithmic one (in decades; graphs only); `what` names it
// in messages. The caller parses the texts.
void scaleWords(qGraphScale& s, const std::string& value, bool logarithmic, const char* what) {
    std::vector<std::string> items = commaList(value);
    s.flags = qGraphScale::scaleAutomatic;
    if (logarithmic && items[0] == "log") {
        s.flags |= qGraphScale::scaleLogarithmic;
        items.erase(items.begin());
        if (items.empty()) return;
    }
    if (items.size() == 1 && items[0] == "auto") return;
    if (items.size() != 2 && items.size() != 3)
        throw WordError{logarithmic ? std::string("an axis is auto, log, MIN,MAX or MIN,MAX,STEP")
                                    : std::string(what) + " is auto, MIN,MAX or MIN,MAX,STEP"};
    for (const std::string& item : items) number(item, logarithmic ? "axis" : what);
    s.flags &= static_cast<std::uint8_t>(~qGraphScale::scaleAutomatic);
    s.minimumText = items[0];
    s.maximumText = items[1];
    if (items.size() == 3) s.stepText = items[2];
}

void axis(qGraphAxes& axes, const std::string& value, bool logarithmic = true) {
    scaleWords(axes.scale, value, logarithmic, "an image axis");
    axes.parseTexts();
}

// The words graphs and images share: size=W,H in mm and the titles
// title.left= (.bottom, .right, .top); false for any other word.
bool plotWord(qObject& o, qGraphTitles& titles, const ObjectWord& w) {
    static constexpr const char* titleKeys[4] = {"title.left", "title.bottom", "title.right", "title.top"};
    if (w.key == "size") {
        const std::vector<std::string> wh = commaList(w.text);
        if (wh.size() != 2) throw WordError{"size=WIDTH,HEIGHT in mm"};
        o.setWidth(number(wh[0], "width"));
        o.setHeight(number(wh[1], "height"));
        return true;
    }
    for (int i = 0; i < 4; ++i)
        if (w.key == titleKeys[i]) {
            titles.text[i] = w.text;
            titles.flags |= static_cast<std::uint8_t>(1u << i);
            return true;
        }
    return false;
}

// graph: y=REF starts a trace, x=REF, e=REF and legend="text" give its
// other parts; yaxis= and xaxis= the axes; title.left= (.bottom, .right,
// .top) the titles; size=W,H in mm.
Bytes graph(const std::vector<ObjectWord>& words, qDocInfo& owner) {
    struct Trace {
        std::string y, x, e, legend;
    };
    std::vector<Trace> traces;
    qGraph g(&owner, true);
    for (const ObjectWord& w : words) {
        if (w.key.empty()) throw WordError{"a graph takes key=value words, not \"" + w.text + "\""};
        if (w.key == "y") {
            traces.push_back({w.text, "", "", ""});
            continue;
        }
        if (w.key == "x" || w.key == "e" || w.key == "legend") {
            if (traces.empty()) throw WordError{w.key + "= before the first y="};
            (w.key == "x" ? traces.back().x : w.key == "e" ? traces.back().e : traces.back().legend) = w.text;
            continue;
        }
        if (w.key == "yaxis" || w.key == "xaxis") {
            axis(w.key == "yaxis" ? g.yAxes : g.xAxes, w.text);
            continue;
        }
        if (!plotWord(g, g.titles, w)) throw WordError{"a graph takes no \"" + w.key + "=\""};
    }
    if (traces.size() > qGraph::kMaxTraces) throw WordError{"a graph holds at most 32 traces"};
    const int k = static_cast<int>(traces.size());
    std::vector<qVar*> none(static_cast<std::size_t>(k), nullptr);
    g.setTraces(none.data(), none.data(), none.data(), none.data(), k);
    if (g.traceCount != k) throw WordError{"no memory for the traces"};
    for (int i = 0; i < k; ++i) {
        g.traces[i].setYReference(traces[static_cast<std::size_t>(i)].y);
        g.traces[i].setXReference(traces[static_cast<std::size_t>(i)].x);
        g.traces[i].setErrorReference(traces[static_cast<std::size_t>(i)].e);
        g.traces[i].nameText = traces[static_cast<std::size_t>(i)].legend;
    }
    return fileRecordOf(g);
}

// image: matrix=REF, x=REF, y=REF, palette=REF; orientation=0..3;
// flags= a comma list of hmirror, vmirror, direct, fixedzoom; zoom=K;
// xaxis=, yaxis= and colours= (the colour scale); titles as a graph's.
// Its size follows from its raster.
Bytes image(const std::vector<ObjectWord>& words, qDocInfo& owner) {
    qImage im(&owner, true);
    static constexpr const char* referenceKeys[4] = {"x", "y", "matrix", "palette"};
    static constexpr struct {
        const char* name;
        std::uint8_t bit;
    } flagNames[] = {{"hmirror", qImage::mirrorHorizontal},
                     {"vmirror", qImage::mirrorVertical},
                     {"direct", qImage::directColor},
                     {"fixedzoom", qImage::fixedZoom}};
    for (const ObjectWord& w : words) {
        if (w.key.empty()) throw WordError{"an image takes key=value words, not \"" + w.text + "\""};
        bool reference = false;
        for (int i = 0; i < 4; ++i)
            if (w.key == referenceKeys[i]) {
                im.trace.references[i] = w.text;
                reference = true;
            }
        if (reference) continue;
        if (w.key == "orientation") {
            const double o = number(w.text, "orientation");
            if (o != 0 && o != 1 && o != 2 && o != 3) throw WordError{"orientation is 0, 1, 2 or 3"};
            im.orientation = static_cast<std::uint8_t>(o);
        } else if (w.key == "flags") {
            for (const std::string& item : commaList(w.text)) {
                bool known = false;
                for (const auto& f : flagNames)
                    if (item == f.name) im.imageFlags |= f.bit, known = true;
                if (!known) throw WordError{"no image flag \"" + item + "\" (hmirror, vmirror, direct, fixedzoom)"};
            }
        } else if (w.key == "zoom") {
            const double k = number(w.text, "zoom");
            if (k != std::floor(k) || k < -qImage::kMostZoom || k > qImage::kMostZoom)
                throw WordError{"zoom is a whole number from -32767 to 32767"};
            im.zoom = static_cast<std::int16_t>(k);
        } else if (w.key == "xaxis" || w.key == "yaxis") {
            axis(w.key == "xaxis" ? im.xAxes : im.yAxes, w.text, false);
        } else if (w.key == "colours") {
            scaleWords(im.colourScale, w.text, false, "the colour scale");
            im.colourScale.parseTexts();
        } else if (w.key == "size") {
            throw WordError{"an image takes its size from its raster, not size="};
        } else if (!plotWord(im, im.titles, w)) {
            throw WordError{"an image takes no \"" + w.key + "=\""};
        }
    }
    im.updateZoomFactor();
    im.scaleX();
    im.scaleY();
    im.computeLayout(true);
    return fileRecordOf(im);
}

long wholeNumber(const std::string& text, const char* what, long low, long high) {
    const double v = number(text, what);
    // The range first: a number past what a long holds has no whole value to
    // compare with.
    if (!(v >= static_cast<double>(low) && v <= static_cast<double>(high)) || v != std::trunc(v))
        throw WordError{std::string("\"") + text + "\" is no whole number from " + std::to_string(low) + " to " +
                        std::to_string(high) + " (" + what + ")"};
    return static_cast<long>(v);
}

// A number format: auto, decimal, scientific or its code.
std::uint8_t formatOf(const std::string& text) {
    if (text == "auto") return 0;
    if (text == "decimal") return 1;
    if (text == "scientific") return 2;
    return static_cast<std::uint8_t>(wholeNumber(text, "format", 0, 255));
}

// table: col=REF starts a column; header=, width=, margin=, format=,
// digits= set its fields; flags=, first=, rows=, fontsize=, frame= the
// table's.
Bytes table(const std::vector<ObjectWord>& words, qDocInfo& owner) {
    struct Column {
        std::string reference;
        std::optional<std::string> header;  // the column's name when none is given
        long width = 16, margin = 2, digits = 2;
        std::uint8_t format = 0;
    };
    std::vector<Column> columns;
    qTable t(&owner, true);
    for (const ObjectWord& w : words) {
        if (w.key.empty()) throw WordError{"a table takes key=value words, not \"" + w.text + "\""};
        if (w.key == "col") {
            columns.push_back({w.text, std::nullopt});
            continue;
        }
        if (w.key == "header" || w.key == "width" || w.key == "margin" || w.key == "format" || w.key == "digits") {
            if (columns.empty()) throw WordError{w.key + "= before the first col="};
            Column& c = columns.back();
            if (w.key == "header") c.header = w.text;
            if (w.key == "width") c.width = wholeNumber(w.text, "width", -128, 127);
            if (w.key == "margin") c.margin = wholeNumber(w.text, "margin", -128, 127);
            if (w.key == "digits") c.digits = wholeNumber(w.text, "digits", -128, 127);
            if (w.key == "format") c.format = formatOf(w.text);
            continue;
        }
        if (w.key == "flags") t.tableFlags = static_cast<std::uint8_t>(wholeNumber(w.text, "flags", 0, 255));
        else if (w.key == "first") t.firstElement = static_cast<std::uint32_t>(wholeNumber(w.text, "first", 0, 4294967295L));
        else if (w.key == "rows") t.rowCount = static_cast<std::int16_t>(wholeNumber(w.text, "rows", -32768, 32767));
        else if (w.key == "fontsize") t.font.size = static_cast<std::int8_t>(wholeNumber(w.text, "fontsize", 1, 127));
        else if (w.key == "frame") t.frameKind = static_cast<std::int8_t>(wholeNumber(w.text, "frame", -128, 127));
        else throw WordError{"a table takes no \"" + w.key + "=\""};
    }
    if (columns.size() > static_cast<std::size_t>(qTable::kMaxColumns)) throw WordError{"a table holds at most 127 columns"};
    const int n = static_cast<int>(columns.size());
    std::vector<qVar*> none(static_cast<std::size_t>(n) + 1, nullptr);
    const std::int16_t rows = t.rowCount;
    t.setColumns(none.data(), none.data(), n);
    if (t.columnCount != n) throw WordError{"no memory for the columns"};
    t.rowCount = rows;
    for (int i = 0; i < n; ++i) {
        const Column& c = columns[static_cast<std::size_t>(i)];
        qTableCol& col = t.columns[i];
        col.setReference(c.reference);
        col.header = c.header ? *c.header : col.name;
        col.width = static_cast<std::int8_t>(c.width);
        col.margin = static_cast<std::int8_t>(c.margin);
        col.digits = static_cast<std::int8_t>(c.digits);
        col.format = c.format;
    }
    return fileRecordOf(t);
}

// value: ref=REF, format=, width=, digits=.
Bytes value(const std::vector<ObjectWord>& words, qDocInfo& owner) {
    qText v(&owner, true);
    for (const ObjectWord& w : words) {
        if (w.key == "ref") v.name = w.text;
        else if (w.key == "format") v.format = formatOf(w.text);
        else if (w.key == "width") v.width = static_cast<std::int8_t>(wholeNumber(w.text, "width", -128, 127));
        else if (w.key == "digits") v.digits = static_cast<std::int8_t>(wholeNumber(w.text, "digits", -128, 127));
        else throw WordError{"a value takes no \"" + (w.key.empty() ? w.text : w.key + "=") + "\""};
    }
    return fileRecordOf(v);
}

// picture: embed=FILE puts a BMP or placeable WMF file's image into the
// record; link="PATH" stores the path (a metafile when it ends in .wmf, else
// a bitmap), read when the document is read; size=W,H in mm, else the
// image's natural size fitted to the page (a link's file read from here if
// it can be).
Bytes picture(const std::vector<ObjectWord>& words, qDocInfo& owner) {
    qPicture p(&owner);
    std::string embed, link;
    double w = -1, h = -1;
    for (const ObjectWord& word : words) {
        if (word.key == "embed") {
            embed = word.text;
        } else if (word.key == "link") {
            link = word.text;
        } else if (word.key == "size") {
            const std::vector<std::string> wh = commaList(word.text);
            if (wh.size() != 2) throw WordError{"size=WIDTH,HEIGHT in mm"};
            w = number(wh[0], "width");
            h = number(wh[1], "height");
        } else {
            throw WordError{"a picture takes embed=, link= and size=, not \"" + word.text + "\""};
        }
    }
    if (embed.empty() == link.empty()) throw WordError{"a picture takes one of embed=FILE and link=PATH"};
    const std::string file = embed.empty() ? link : embed;
    const bool wmf = file.size() >= 4 && (file.compare(file.size() - 4, 4, ".wmf") == 0 ||
                                          file.compare(file.size() - 4, 4, ".WMF") == 0);
    if (!embed.empty()) {
        if (!(wmf ? p.loadPlaceableMetafile(embed) : p.loadBitmapFile(embed)))
            throw WordError{"\"" + embed + "\" is no " + (wmf ? "placeable metafile" : "BMP file")};
    } else if (wmf) {
        p.loadPlaceableMetafile(link);
    } else {
        p.loadBitmapFile(link);
    }
    p.kind = wmf ? qPicture::kMetafile : qPicture::kBitmap;
    p.path = link;
    if (w < 0) {
        double nw = 0, nh = 0;
        p.naturalSize(&nw, &nh);
        if (nw <= 0 || nh <= 0) throw WordError{"size=WIDTH,HEIGHT is needed: \"" + file + "\" cannot be read here"};
        p.fitToPage(nw, nh);
    } else {
        p.width = w;
        p.height = h;
    }
    return fileRecordOf(p);
}

// equation: the notation of tools/listing/eqbuilder.h as its one plain word;
// number=N makes it a displayed equation (full width) anchored with its
// number, without it an inline expression.
Bytes equation(const std::vector<ObjectWord>& words, qDocInfo& owner) {
    std::string notation;
    bool numbered = false, given = false;
    for (const ObjectWord& w : words) {
        if (w.key == "number") {
            numbered = true;
        } else if (w.key.empty() && !given) {
            notation = w.text;
            given = true;
        } else {
            throw WordError{"an equation takes its notation and number=N, not \"" + (w.key.empty() ? w.text : w.key) + "\""};
        }
    }
    if (!given) throw WordError{"an equation needs its notation"};
    std::string why;
    std::vector<std::uint8_t> data;
    if (!buildEquation(notation, data, &why)) throw WordError{"bad equation notation: " + why};
    qEquation e(&owner);
    e.kind = numbered ? 1 : 0;
    e.setFlagBit3(numbered ? 1 : 0);
    e.data.writeBytes(data.data(), static_cast<std::uint32_t>(data.size()));
    return fileRecordOf(e);
}

// Objects measure their texts with the platform's fonts (a graph its
// legend): an assembler that meets an object statement starts the offscreen
// window system, unless the program runs one already, with the private
// home that the assembler left for its first need (the window system reads
// its runtime and configuration folders).
void needWindowSystem() {
    static int argc = 1;
    static char name[] = "cvasm";
    static char* argv[] = {name, nullptr};
    kit::createHeadlessApplication(argc, argv);
}

struct Kind {
    const char* name;
    Bytes (*make)(const std::vector<ObjectWord>& words, qDocInfo& owner);
};

constexpr Kind kinds[] = {
    {"graph", graph},
    {"image", image},
    {"table", table},
    {"value", value},
    {"picture", picture},
    {"equation", equation},
};

}  // namespace

bool objectRecord(const std::string& kind, const std::vector<ObjectWord>& words, qDocInfo& owner, Bytes& record,
                  std::string& error) {
    for (const Kind& k : kinds) {
        if (kind != k.name) continue;
        try {
            needWindowSystem();
            record = k.make(words, owner);
            return true;
        } catch (const WordError& e) {
            error = e.message;
            return false;
        }
    }
    error = "no object kind \"" + kind + "\"";
    return false;
}

}  // namespace tools
