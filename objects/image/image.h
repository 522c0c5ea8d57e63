// The image of Report and Draft documents: a two-dimensional matrix of the
// running program shown as a raster of coloured cells, optionally placed on
// x and y vectors and coloured through a palette variable, inside a box
// with two axes, tick numbers and up to four titles.
//
// An image in a Report names its variables by reference and follows the
// running program: bound at the run's start, checked at every refresh and
// redrawn (and, at a pause, resized) when the matrix changes. An image
// that keeps its data (imageFlags bit 3) shows its snapshot and ignores the
// program; saving with data always writes that bit and the snapshot.
//
// File record, after the letter 'I': the common part; the four variable
// references; u8 imageFlags; u8 orientation; i16 zoom; i32 raster width and
// height; f64 saved width and height; layout, titles, y axes, x axes and
// colour scale; the frozen data when bit 3 of the flags byte is set. The
// tape record is the same with the 17-byte common part.
//
// Sizes derived from data are held in range: zoom within +-32767 and raster
// sides within 32767 pixels (the 16-bit coordinates of metafile pictures);
// a stored larger raster is drawn at that limit and written back as it was.
#pragma once

#include <cstdint>

#include "document/embed/object.h"
#include "objects/plot/settings/axes.h"
#include "objects/plot/data/imagetrace.h"
#include "objects/plot/settings/layout.h"
#include "objects/plot/settings/titles.h"

class qVar;

class qImage : public qObject {
public:
    // imageFlags bits.
    static constexpr std::uint8_t mirrorHorizontal = 0x01;
    static constexpr std::uint8_t mirrorVertical = 0x02;
    static constexpr std::uint8_t directColor = 0x04;
    static constexpr std::uint8_t keepData = 0x08;
    static constexpr std::uint8_t fixedZoom = 0x10;
    // changedParts bits.
    static constexpr std::uint8_t xPart = 0x01, yPart = 0x02, matrixPart = 0x04, paletteParts = 0x08;

    static constexpr int kMostZoom = 32767;
    static constexpr int kMostRaster = 32767;

    // The image the object factories make only to ask its letter.
    qImage();
    // An image of the owner, with the initial settings when applyStyle is
    // set (the readers build it without and read it).
    qImage(qDocInfo* owner, bool applyStyle);
    // An image from a running program's variables (x, y, matrix, palette;
    // any may be null), with the initial settings, the snapshot taken and
    // keep data set. When the snapshot cannot be taken the image is bound
    // to nothing (snapshotFailed() is true) and the caller drops it.
    qImage(qDocInfo* owner, qVar* x, qVar* y, qVar* matrix, qVar* palette);
    ~qImage() override;

    void applyDefaultStyle();
    void setVariables(qVar* x, qVar* y, qVar* matrix, qVar* palette);
    bool freezeData(bool take);
    bool snapshotFailed() const { return snapshotFailed_; }

    // --- layout and scales (imagelayout.cpp) -------------------------------------------
    // Cell counts of the bound matrix along x and y (0 without a usable one).
    void getMatrixCells(std::int64_t* cellsX, std::int64_t* cellsY);
    // The counts widened to user axis ranges (256 without a usable matrix).
    void getScaledCells(std::int64_t* cellsX, std::int64_t* cellsY);
    void updateZoomFactor();
    void scaleX();
    void scaleY();
    long double autoStepX(long double lo, long double hi);
    long double autoStepY(long double lo, long double hi);
    void updateColourScale();
    void updatePixelScales();
    int measureYTickLabels(const qGraphLabel& label);
    int measureXTickLabel(const qGraphLabel& label, long double value);
    void computeLayout(bool deviceRatio);
    void updateLayout(bool deviceRatio);
    // The orientation as the layout and raster use it (0 to 3).
    int orientationIndex() const { return orientation & 3; }
    // Whether the horizontal direction runs from right to left.
    bool horizontalFlipped() const;
    // The raster's sides as drawn: at most kMostRaster.
    std::int32_t drawnRasterWidth() const;
    std::int32_t drawnRasterHeight() const;

    // --- drawing (imagedraw.cpp, imageraster.cpp, imageresample.cpp) ---------------------
    void drawRaster();

    // --- the object interface ----------------------------------------------------------
    void markDataChanged() override;
    char getTypeId() override { return 'I'; }
    int queryDrawMode() override { return 1; }
    int getWidthPx(kit::Display* display) override;
    int getHeightPx(kit::Display* display) override;
    void computeExtent(int* width, int* ascent, int* descent, int* screenWidth, int* screenDescent) override;
    void getTypeName(qString& text) override { text += "Image"; }
    void getDataRect(int rect[4]) override;
    int queryReserved42() override { return 0; }
    int editProperties(void*) override { return 0; }
    void draw(int x, int y, int width, int height, int rise, qDrawInfo& info, int number) override;
    void applyState(const std::uint8_t*, int) override {}
    void markUsedFontsAndColors() override;
    void remapFonts(const qFontTable& newTable, const qFontTable& oldTable) override;
    void remapColors(const qColorTable& newTable, const qColorTable& oldTable) override;
    int isDataShapeChanged() override;
    int updateFromData() override;
    int isProgramBound() override { return 1; }
    void bindVariables(qExModule* scope) override;
    void clearDataChanged() override;
    int refersToVariable(const char* module, const char* name) override;
    void onOptionsChanged() override;
    int readFromFile(qFileStream& in) override;
    int writeToFile(qFileStream& out) override;
    int writeToFileWithData(qFileStream& out) override;
    void readFromTape(qTape& tape) override;
    void writeToTape(qTape& tape) override;
    int writeRtf(std::ostream& out) override;
    std::uint32_t getSavedSize() override;

    // --- fields ----------------------------------------------------------------------
    std::uint8_t imageFlags = 0;
    std::uint8_t changedParts = 0;
    qImageTrace trace;
    qGraphLayout layout;
    qGraphTitles titles;
    qGraphAxes yAxes;
    qGraphAxes xAxes;
    qGraphScale colourScale;
    kit::Display* display = nullptr;
    qPxRect outerRect, axesAreaRect, innerRect, tickLabelRect, axisLineRect, dataRect, plotClipRect;
    long double xPixelsPerUnit = 0, yPixelsPerUnit = 0;
    long double xMin = 0, xMax = 0, xStep = 0, yMin = 0, yMax = 0, yStep = 0;
    std::int16_t borderWidth = 0, shadowWidth = 0;
    std::int16_t zoom = 1;
    std::int32_t rasterWidth = 256, rasterHeight = 256;
    std::int32_t preferredWidth = -1, preferredHeight = -1;
    double savedWidth = 256.0, savedHeight = 256.0;
    double zoomFactor = 1.0;
    std::uint8_t orientation = 0;
    std::uint8_t redrawLevel = 0;
    // The frame was last laid out on another device than the window (the
    // clipboard's metafile, a printer), in that device's coordinates.
    bool framedElsewhere = false;
    std::int32_t printWidthPx = 0, printHeightPx = 0;
    std::int32_t screenWidthPx = 0, screenHeightPx = 0;
    std::int32_t lastCellsX = 0, lastCellsY = 0;
    qDocInfo* owner = nullptr;

private:
    template <class Stream>
    bool readRecord(Stream& s, bool tape);
    template <class Stream>
    void writeRecord(Stream& s, std::uint8_t flagsByte);
    void parseTexts();
    void setDefaultScales();
    bool snapshotFailed_ = false;
};
