// The graph of Report and Draft documents: up to 32 styled traces, each
// drawn from up to three program variables (Y, X, error bars E) and named
// in the legend, with the frame's layout, four titles, a vertical and a
// horizontal axis and a legend.
//
// A graph in a Report names its variables by reference and follows the
// running program: bound at the run's start, checked at every refresh of
// the bound objects and redrawn when a store marked one of them. A graph
// that a running program inserts into the Draft takes snapshots at once
// (keep data): it never follows the variables again, and the snapshots are
// saved with it.
//
// File record, after the letter 'G': the common part; i16 k; k trace
// records; max(16, k) styles; u8 keep (0 or 4, 1 from the writer with
// data); layout, titles, Y axes, X axes, legend; k frozen-data records when
// keep is not 0. Tape record: the same with a common part of 17 bytes and
// always 32 styles. A record with k outside 0..32 is refused whole.
#pragma once

#include <cstdint>

#include "document/embed/object.h"
#include "objects/plot/settings/axes.h"
#include "objects/plot/data/graphtrace.h"
#include "objects/plot/settings/layout.h"
#include "objects/plot/settings/legend.h"
#include "objects/plot/settings/titles.h"
#include "objects/plot/settings/tracestyle.h"

class qVar;

class qGraph : public qObject {
public:
    static constexpr int kMaxTraces = 32;
    static constexpr int kFileStyles = 16;  // styles a file holds at least

    // graphFlags bits.
    static constexpr std::uint8_t yChanged = 0x01;
    static constexpr std::uint8_t xChanged = 0x02;
    static constexpr std::uint8_t keepData = 0x04;

    // The graph the object factories make only to ask its letter.
    qGraph();
    // A graph of the owner, with the initial settings of a new graph when
    // applyStyle is set (the readers build it without and read it).
    qGraph(qDocInfo* owner, bool applyStyle);
    // A graph from a running program: trace i from y[i], x[i], e[i] and the
    // legend text text[i], with the initial settings, the snapshots taken
    // and keep data set. When the traces or their snapshots cannot be made
    // it has no traces: the caller compares traceCount with k and drops it.
    qGraph(qDocInfo* owner, qVar* const* y, qVar* const* x, qVar* const* e, qVar* const* text, int k);
    ~qGraph() override;

    // Width and height of 3 x 2 document units (inch or 25 mm); the
    // styles' initial settings; the fonts' colours 0; no tick numbers on the
    // right and top sides.
    void applyDefaultStyle();
    // k new traces in place of the old ones, from the program's variables
    // (a variable's reference is its display name, else its name; the
    // legend text is the first string of text[i]); none when the array
    // cannot be had.
    void setTraces(qVar* const* y, qVar* const* x, qVar* const* e, qVar* const* text, int k);
    // Takes or releases every trace's snapshot; false when a snapshot could
    // not be taken (that trace stays live).
    bool freezeData(bool take);
    void remeasureLegend();
    // 1 when an X variable with data carries the change mark, or when X has
    // no data and its trace's Y carries it.
    int xDataChanged();

    // Automatic limits and a step for a scale (see qGraphScale::autoScale).
    static void autoScale(qGraphScale& scale, long double low, long double high, long double length, int vertical,
                          int narrow) {
        scale.autoScale(low, high, length, vertical, narrow);
    }
    // The legend's run-time size (0 x 0 when there is nothing to show) and
    // its offsets in device units.
    static void measureLegend(qGraphLegend& legend, qDocInfo* owner, qGraphTrace* traces,
                              const qGraphTraceStyle* styles, int count);

    // --- layout (objects/graph/layout*.cpp) ------------------------------------------------
    // The border, the shadow and outerRect inside the box (device units).
    void setFrame(int left, int top, int right, int bottom);
    // innerRect, an outside legend's legendRect and axesAreaRect: the room of
    // the titles and of a legend beside the plot.
    void layoutFrame();
    // The working limits and step of the vertical and horizontal scales.
    void scaleY();
    void scaleX();
    // Where the axes, tick numbers, data and an inside legend stand, and the
    // two scales, from the working ranges.
    void layoutPlot();
    // (minimum, maximum, step) an axis is drawn with.
    static void workingRange(const qGraphAxes& axes, long double* minimum, long double* maximum, long double* step);
    // Millimetres of room for the vertical axis over lo..hi, snapped to the
    // screen's pixels; for the horizontal axis, unsnapped.
    double usableHeight(long double lo, long double hi);
    double usableWidth(long double lo, long double hi);
    // The step automatic scaling would choose for lo..hi.
    long double autoStepY(long double lo, long double hi);
    long double autoStepX(long double lo, long double hi);
    // The widest tick number of the vertical axis, and the width of one of
    // the horizontal axis, as the axes draw them.
    int measureYTickLabels(const qGraphLabel& label);
    int measureXTickLabel(const qGraphLabel& label, long double value);

    // --- the object interface ------------------------------------------------------------
    void markDataChanged() override;
    char getTypeId() override { return 'G'; }
    int queryDrawMode() override { return 1; }
    int getWidthPx(kit::Display* display) override;
    int getHeightPx(kit::Display* display) override;
    void computeExtent(int* width, int* ascent, int* descent, int* screenWidth, int* screenDescent) override;
    void getTypeName(qString& text) override { text += "Graph"; }
    void getDataRect(int rect[4]) override;
    int queryReserved42() override { return 0; }
    int editProperties(void*) override { return 0; }
    void draw(int x, int y, int width, int height, int rise, qDrawInfo& info, int number) override;
    void applyState(const std::uint8_t*, int) override {}
    void markUsedFontsAndColors() override;
    void remapFonts(const qFontTable& newTable, const qFontTable& oldTable) override;
    void remapColors(const qColorTable& newTable, const qColorTable& oldTable) override;
    int isProgramBound() override { return 1; }
    void onScaleChanged() override { remeasureLegend(); }
    void bindVariables(qExModule* scope) override;
    void clearDataChanged() override;
    int refersToVariable(const char* module, const char* name) override;
    void onOptionsChanged() override { outerRect = {}; }
    int readFromFile(qFileStream& in) override;
    int writeToFile(qFileStream& out) override;
    int writeToFileWithData(qFileStream& out) override;
    void readFromTape(qTape& tape) override;
    void writeToTape(qTape& tape) override;
    int writeRtf(std::ostream& out) override;
    std::uint32_t getSavedSize() override;

    // --- fields ----------------------------------------------------------------------------
    std::uint8_t graphFlags = 0;
    std::int8_t traceCount = 0;
    qGraphTrace* traces = nullptr;
    qGraphTraceStyle styles[kMaxTraces];
    qGraphLayout layout;
    qGraphTitles titles;
    qGraphAxes yAxes;
    qGraphAxes xAxes;
    qGraphLegend legend;
    kit::Display* display = nullptr;
    qPxRect outerRect, axesAreaRect, innerRect, tickLabelRect, axisLineRect, dataRect, plotClipRect, legendRect;
    long double xPixelsPerUnit = 0, yPixelsPerUnit = 0;
    std::int16_t borderWidth = 0, shadowWidth = 0;
    std::uint8_t redrawLevel = 0;
    // The frame was last laid out on another device than the window (the
    // clipboard's metafile, a printer), in that device's coordinates.
    bool framedElsewhere = false;
    std::int32_t printWidthPx = 0, printHeightPx = 0;
    std::int32_t screenWidthPx = 0, screenHeightPx = 0;
    qDocInfo* owner = nullptr;

private:
    // The trace array of k elements (null for 0); false when it cannot be had.
    static bool allocateTraces(int k, qGraphTrace*& out);
    void releaseTraces();
    template <class Stream>
    bool readRecord(Stream& s, bool tape);
    template <class Stream>
    void writeRecord(Stream& s, bool tape, std::uint8_t keep);
    // Styles from max(16, k) to 31 at their initial settings.
    void resetStylesFrom(int first);
    void parseTexts();
};
