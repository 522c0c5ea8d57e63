// The graph object: construction and initial settings, the traces from a
// running program, binding, snapshots and change checks, the file and tape
// records, the extent and the object interface's other answers. Placing
// and drawing the plot are the layout's and the drawing's.
#include "objects/graph/graph.h"
#include "objects/records/io.h"

#include <cmath>
#include <new>
#include <ostream>

#include "core/runtime/heap.h"
#include "core/runtime/saturate.h"
#include "core/streams/stream.h"
#include "document/embed/keptobject.h"
#include "document/format/rtfwords.h"
#include "document/format/streamio.h"
#include "kit/draw/display.h"
#include "objects/plot/draw/plotunits.h"
#include "values/value/qdata.h"
#include "values/var/var.h"

namespace {

// With 3 traces a file still carries 16 styles, with 20 it carries 20. The number isn't stored in
// the record: reader and writer both derive it here from the trace count, so a change to the rule
// moves everything that follows the styles.
int styleCountOnFile(int k) { return k > qGraph::kFileStyles ? k : qGraph::kFileStyles; }

// A trace record takes at least its four empty strings.
constexpr std::uint64_t kLeastTraceBytes = 12;

}  // namespace

// --- construction ----------------------------------------------------------------------------

qGraph::qGraph() { qObject::markDataChanged(); }

qGraph::qGraph(qDocInfo* owner, bool applyStyle) : owner(owner) {
    // The qualified call reaches the base class's version. This class's override goes by the
    // traces' variables and would mark nothing on a graph that has no traces yet.
    qObject::markDataChanged();
    if (applyStyle) applyDefaultStyle();
}

qGraph::qGraph(qDocInfo* owner, qVar* const* y, qVar* const* x, qVar* const* e, qVar* const* text, int k)
    : owner(owner) {
    qObject::markDataChanged();
    // Must come before the traces: it releases them and clears graphFlags, so a later call would
    // also undo keepData.
    applyDefaultStyle();
    setTraces(y, x, e, text, k);
    // A trace left live would point at the interpreter's temporaries, which
    // go right after the insertion: without every snapshot there is no graph.
    if (!freezeData(true)) releaseTraces();
    graphFlags |= keepData;
}

qGraph::~qGraph() { releaseTraces(); }

bool qGraph::allocateTraces(int k, qGraphTrace*& out) { return heap::makeObjects(k, out); }

// traceCount must still match the array when destroyObjects gets it. Clearing both afterwards
// leaves the loops over traceCount nothing to visit.
void qGraph::releaseTraces() {
    heap::destroyObjects(traces, traceCount);
    traces = nullptr;
    traceCount = 0;
}

void qGraph::applyDefaultStyle() {
    // 3 x 2 units are 76.2 x 50.8 mm in inches, otherwise 75 x 50 mm; a graph without an owner
    // takes the metric size.
    const double unit = owner && owner->unitsInch ? 25.4 : 25.0;
    setWidth(3 * unit);
    setHeight(2 * unit);
    for (int i = 0; i < kMaxTraces; ++i) styles[i] = qGraphTraceStyle::defaultStyle(i, owner);
    layout.titleFont.color = 0;
    layout.numberFont.color = 0;
    legend.font.color = 0;
    yAxes.side[1].label.flags &= static_cast<std::uint8_t>(~qGraphLabel::labelShown);
    xAxes.side[1].label.flags &= static_cast<std::uint8_t>(~qGraphLabel::labelShown);
    graphFlags = 0;
    releaseTraces();
    display = owner ? owner->target() : nullptr;
    // At 0 the drawing leaves out grid, traces, axes and legend, until a layout has set both
    // scales.
    xPixelsPerUnit = yPixelsPerUnit = 0;
    borderWidth = shadowWidth = 0;
    redrawLevel = 0;
    printWidthPx = printHeightPx = screenWidthPx = screenHeightPx = 0;
}

void qGraph::setTraces(qVar* const* y, qVar* const* x, qVar* const* e, qVar* const* text, int k) {
    releaseTraces();
    // A k outside 1..32 ends here with no traces. The count is set only once the array exists, so
    // it never promises traces that aren't there.
    if (k <= 0 || k > kMaxTraces || !allocateTraces(k, traces)) return;
    traceCount = static_cast<std::int8_t>(k);
    for (int i = 0; i < k; ++i) {
        qGraphTrace& t = traces[i];
        // The order Y, X, E fixes the slot numbers and must agree with qGraphTrace::Y, X and E, by
        // which the change checks pick a variable. Single entries may be null, the four arrays may
        // not.
        qVar* const vars[3] = {y[i], x[i], e[i]};
        for (int s = 0; s < 3; ++s) {
            t.current[s] = vars[s];
            // The program's own name binds as it stands: no index part.
            const char* name = vars[s] ? vars[s]->reportName() : nullptr;
            if (name) t.references[s] = t.bareNames[s] = name;
        }
        const qVar* legendText = text[i];
        if (legendText && legendText->value && legendText->value->isValid())
            t.nameText = legendText->value->getString();
    }
    remeasureLegend();
}

// Goes on after a failure, so one trace that can't be frozen doesn't keep the later ones from
// being tried.
bool qGraph::freezeData(bool take) {
    bool whole = true;
    for (int i = 0; i < traceCount; ++i)
        if (!traces[i].freezeData(take)) whole = false;
    return whole;
}

void qGraph::remeasureLegend() { measureLegend(legend, owner, traces, styles, traceCount); }

// --- change checks and binding -----------------------------------------------------------------

int qGraph::xDataChanged() {
    for (int i = 0; i < traceCount; ++i) {
        const qVar* x = traces[i].current[qGraphTrace::X];
        const qVar* y = traces[i].current[qGraphTrace::Y];
        const qVar* marked = boundvars::usable(x) ? x : y;
        if (marked && (marked->flags & qVar::VAR_CHANGED)) return 1;
    }
    return 0;
}

// Sets two kinds of mark: graphFlags tells the drawing which automatic axis to scale again,
// kChanged that there is something to draw. They add up over several calls until the graph is
// drawn. A changed Y whose trace has no usable X sets both axis bits.
void qGraph::markDataChanged() {
    // Snapshots no longer follow the variables, so a store into one of them must not cause a
    // redraw.
    if (graphFlags & keepData) return;
    for (int i = 0; i < traceCount; ++i) {
        const qVar* y = traces[i].current[qGraphTrace::Y];
        const qVar* e = traces[i].current[qGraphTrace::E];
        // A trace without a Y variable counts as changed at every check.
        if (!y || (y->flags & qVar::VAR_CHANGED) || (e && (e->flags & qVar::VAR_CHANGED))) {
            graphFlags |= yChanged;
            flags |= kChanged;
            break;
        }
    }
    if (xDataChanged()) {
        graphFlags |= xChanged;
        flags |= kChanged;
    }
}

void qGraph::bindVariables(qExModule* scope) {
    for (int i = 0; i < traceCount; ++i) traces[i].bindVariables(scope);
}

// Takes the marks off the traces' side only. The bits already gathered in graphFlags stay until
// the drawing has used them.
void qGraph::clearDataChanged() {
    for (int i = 0; i < traceCount; ++i) traces[i].clearChangedMarks();
}

int qGraph::refersToVariable(const char* module, const char* name) {
    for (int i = 0; i < traceCount; ++i)
        if (traces[i].refersTo(module, name)) return 1;
    return 0;
}

// --- fonts and colours -------------------------------------------------------------------------

void qGraph::markUsedFontsAndColors() {
    // Goes through all 32 styles, not just those of existing traces, because the records store
    // unused styles too; remapColors covers the same set.
    for (const qGraphTraceStyle& s : styles) s.markUsedColors(owner);
    legend.markUsedFontsAndColors(owner);
    layout.markUsedFontsAndColors(owner);
}

void qGraph::remapFonts(const qFontTable& newTable, const qFontTable& oldTable) {
    legend.remapFonts(newTable, oldTable);
    layout.remapFonts(newTable, oldTable);
}

void qGraph::remapColors(const qColorTable& newTable, const qColorTable& oldTable) {
    for (qGraphTraceStyle& s : styles) s.remapColors(newTable, oldTable);
    legend.remapColors(newTable, oldTable);
    layout.remapColors(newTable, oldTable);
}

// --- records -----------------------------------------------------------------------------------

void qGraph::resetStylesFrom(int first) {
    for (int i = first; i < kMaxTraces; ++i) styles[i] = qGraphTraceStyle::defaultStyle(i, owner);
}

void qGraph::parseTexts() {
    yAxes.parseTexts();
    xAxes.parseTexts();
}

using plotio::readCommon;
using plotio::writeCommon;

template <class Stream>
bool qGraph::readRecord(Stream& s, bool tape) {
    if (!plotio::readCommon(*this, s)) {
        s.setError();
        return false;
    }
    const auto k = docio::get<std::int16_t>(s);
    // The count is checked against the bytes left before anything is allocated: 5 traces need at
    // least 60 bytes, so a damaged count can't ask for an array the record could not fill.
    if (s.error() || k < 0 || k > kMaxTraces || static_cast<std::uint64_t>(k) * kLeastTraceBytes > docio::bytesLeft(s)) {
        s.setError();
        return false;
    }
    if (k != traceCount) {
        // The new array is obtained before the old one is released, so a failed allocation leaves
        // the present traces in place.
        qGraphTrace* fresh = nullptr;
        if (!allocateTraces(k, fresh)) {
            s.setError();
            return false;
        }
        releaseTraces();
        traces = fresh;
        traceCount = static_cast<std::int8_t>(k);
    }
    for (int i = 0; i < traceCount; ++i) {
        // With an unchanged count the old array is reused, and its traces must be emptied first.
        traces[i].reset();
        traces[i].readRecord(s);
    }
    const int stored = tape ? kMaxTraces : styleCountOnFile(traceCount);
    for (int i = 0; i < stored; ++i) styles[i].readFrom(s);
    // A file with 3 traces supplies styles 0 to 15; 16 to 31 go back to their initial settings
    // instead of keeping those from before the read.
    if (!tape) resetStylesFrom(stored);
    const std::uint8_t keep = docio::u8(s);
    layout.readFrom(s);
    titles.readFrom(s);
    yAxes.readFrom(s);
    xAxes.readFrom(s);
    legend.readFrom(s);
    if (keep != 0) {
        graphFlags |= keepData;
        for (int i = 0; i < traceCount && !s.error(); ++i) {
            // The snapshots stand at the very end of the record, after the legend, so the traces
            // are marked frozen only here.
            traces[i].flags |= boundvars::kFrozen;
            traces[i].slots().readData(s);
        }
    } else {
        graphFlags &= static_cast<std::uint8_t>(~keepData);
    }
    parseTexts();
    remeasureLegend();
    return s.error() == 0;
}

template <class Stream>
void qGraph::writeRecord(Stream& s, bool tape, std::uint8_t keep) {
    plotio::writeCommon(*this, s);
    s.writeRaw(static_cast<std::int16_t>(traceCount));
    for (int i = 0; i < traceCount; ++i) traces[i].writeRecord(s);
    const int stored = tape ? kMaxTraces : styleCountOnFile(traceCount);
    for (int i = 0; i < stored; ++i) styles[i].writeTo(s);
    s.writeByte(keep);
    layout.writeTo(s);
    titles.writeTo(s);
    yAxes.writeTo(s);
    xAxes.writeTo(s);
    legend.writeTo(s);
    if (keep != 0)
        for (int i = 0; i < traceCount; ++i) traces[i].slots().writeData(s);
}

int qGraph::readFromFile(qFileStream& in) { return readRecord(in, false) ? 1 : 0; }

void qGraph::readFromTape(qTape& tape) { readRecord(tape, true); }

int qGraph::writeToFile(qFileStream& out) {
    writeRecord(out, false, graphFlags & keepData);
    return out.error() ? 0 : 1;
}

int qGraph::writeToFileWithData(qFileStream& out) {
    // The 1 makes the snapshot records follow even for a live graph. The reader takes any value
    // but 0 as keep data, so the graph read back no longer follows its variables.
    writeRecord(out, false, 1);
    return out.error() ? 0 : 1;
}

void qGraph::writeToTape(qTape& tape) { writeRecord(tape, true, graphFlags & keepData); }

std::uint32_t qGraph::getSavedSize() {
    // Counts all 32 styles, as on tape, though a file may hold fewer. The 2 is the trace count's
    // field.
    std::uint64_t size = kTapeSize + 2 + kMaxTraces * qGraphTraceStyle::kBytes + 111;
    for (int i = 0; i < traceCount; ++i) size += traces[i].getSavedSize();
    size += yAxes.getSavedSize() + xAxes.getSavedSize() + titles.textLengths();
    return truncateSaturated<std::uint32_t>(static_cast<long double>(size));
}

// --- extent and drawing ------------------------------------------------------------------------

namespace {

using plotunits::devicePixels;
using plotunits::isScreen;

}  // namespace

void qGraph::computeExtent(int* w, int* ascent, int* descent, int* screenWidth, int* screenDescent) {
    const double printerX = owner ? owner->printerXScale : 0, printerY = owner ? owner->printerYScale : 0;
    const double screenX = owner ? owner->pxPerMmX : 0, screenY = owner ? owner->pxPerMmY : 0;
    // Here w is input as well: with the bit set, the caller's width is kept for the printer and
    // only the height is computed.
    if (testFlagBit3() && w)
        printWidthPx = *w;
    else
        printWidthPx = devicePixels(printerX, width);
    screenWidthPx = devicePixels(screenX, width);
    printHeightPx = devicePixels(printerY, height);
    screenHeightPx = devicePixels(screenY, height);
    if (w) *w = printWidthPx;
    // The whole height is ascent, so the graph stands on the baseline, as draw expects when it
    // fills y - h to y.
    if (ascent) *ascent = printHeightPx;
    if (descent) *descent = 0;
    if (screenWidth) *screenWidth = screenWidthPx;
    if (screenDescent) *screenDescent = 0;
}

int qGraph::getWidthPx(kit::Display* d) { return isScreen(d) ? screenWidthPx : printWidthPx; }
int qGraph::getHeightPx(kit::Display* d) { return isScreen(d) ? screenHeightPx : printHeightPx; }

void qGraph::getDataRect(int rect[4]) {
    rect[0] = dataRect.left;
    rect[1] = dataRect.top;
    // dataRect includes its last pixel, the result excludes it: left 10 and right 109 give 10 and
    // 110, a width of 100.
    rect[2] = dataRect.right + 1;
    rect[3] = dataRect.bottom + 1;
}

