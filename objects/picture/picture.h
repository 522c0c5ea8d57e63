// The picture object: a Windows bitmap or metafile shown in a document,
// either embedded (its record carries the image's bytes) or linked (its
// record carries a file path and the file is read whenever the record is).
// A linked bitmap whose name ends in a number can play the files with the
// following numbers as an animation.
//
// Pictures are never bound to a program: what they show changes only by
// reading. Two rules shape the code:
//
// - one owner per bitmap: `bitmap` is the picture's own, `cacheBitmap` (the
//   kept drawing of the object base) may be that same bitmap while the
//   picture is shown at its pixel size, so every change of either goes
//   through dropCache() and setBitmap(), which never free one twice;
// - nothing a document holds is lost: a data part read from a record is
//   kept as read and written back byte for byte, whether or not it made a
//   bitmap or metafile; only images that came from a file or a constructor
//   are encoded anew.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "document/embed/object.h"

namespace kit {
class Window;
}

class qPicture : public qObject {
public:
    static constexpr std::int8_t kNone = -1;
    static constexpr std::int8_t kBitmap = 0;
    static constexpr std::int8_t kSequence = 1;
    static constexpr std::int8_t kMetafile = 2;

    qPicture();
    explicit qPicture(qDocInfo* owner);
    // A bitmap picture (owning `image`) at its natural size fitted to the
    // page; a metafile picture (owning `record`, which may be null) likewise.
    qPicture(qDocInfo* owner, kit::Bitmap* image);
    qPicture(qDocInfo* owner, kit::Metafile* record);
    // Asks the user for a bitmap or placeable metafile and whether to embed
    // or link it; kind stays kNone when no picture was made.
    qPicture(kit::Window* parent, qDocInfo* owner);
    ~qPicture() override;

    // --- the object's operations ------------------------------------------------------
    int isNonPicture() override { return 0; }
    void select() override;
    void deselect() override;
    double getHeight() override { return height; }
    double getWidth() override { return width; }
    void setHeight(double mm) override;
    void setWidth(double mm) override;
    char getTypeId() override { return 'P'; }
    int queryDrawMode() override { return kind == kSequence ? 1 : 0; }
    void reloadFrame() override { startAnimation(); }
    void animateStep(qPane* pane, qPxRect* rect, const qPxRect& clip) override;
    void nextFrame(int x, int y, int width, int height, qDrawInfo& info) override;
    int getWidthPx(kit::Display* display) override;
    int getHeightPx(kit::Display* display) override;
    void computeExtent(int* width, int* ascent, int* descent, int* screenWidth, int* screenDescent) override;
    void getTypeName(qString& text) override;
    int editProperties(void* parent) override;
    void draw(int x, int y, int width, int height, int rise, qDrawInfo& info, int number) override;
    void applyState(const std::uint8_t* buffer, int length) override;
    int readFromFile(qFileStream& in) override;
    int writeToFile(qFileStream& out) override;
    int writeToFileWithData(qFileStream& out) override { return writeToFile(out); }
    void readFromTape(qTape& tape) override;
    void writeToTape(qTape& tape) override;
    int writeRtf(std::ostream& out) override;
    std::uint32_t getSavedSize() override;
    // The Copy's bitmap: a bitmap picture's own bitmap.
    kit::Bitmap* clipboardBitmap() override;

    // --- the picture's own operations -------------------------------------------------
    void loadFromFile();
    int loadBitmapFile(const qString& fileName);
    int loadPlaceableMetafile(const qString& fileName);
    // The size in mm at which the image shows at its own resolution; the
    // outputs stay untouched when there is no image.
    void naturalSize(double* width, double* height);
    void checkSequence();
    void startAnimation();
    void drawSequenceFrame(kit::Display* display, int x, int y, int width, int height);

    // The file a stored name reads from: resolved against the folder of the
    // document the picture came from.
    qString resolvedPath(const qString& name) const;
    // Replaces the picture's bitmap (owning the new one, which may be null)
    // and forgets a kept drawing that was the old one.
    void setBitmap(kit::Bitmap* image);
    // Drops the kept drawing: deleted unless it is the picture's bitmap.
    void dropCache();
    // The data part as it was read (empty when the image came from a file
    // or a constructor and is encoded when written).
    const std::vector<std::uint8_t>& storedData() const { return stored_; }
    // Fits a natural size in mm to the owner's page and stores it.
    void fitToPage(double w, double h);

    std::int8_t kind = kNone;
    qString path;
    kit::Bitmap* bitmap = nullptr;
    std::int32_t layoutWidthPx = 0;
    std::int32_t layoutHeightPx = 0;
    std::int32_t screenWidthPx = 0;
    std::int32_t screenHeightPx = 0;
    qString sequenceBase;
    qString sequenceExt;
    std::int16_t firstFrame = 0;
    std::int16_t currentFrame = -1;
    std::int16_t tickCount = 0;
    qDocInfo* owner = nullptr;

private:
    template <class Stream>
    friend struct PictureData;

    // The data part in its byte form, as it is written (encoding the image
    // when nothing was kept); empty when nothing can be written.
    std::vector<std::uint8_t> dataPart() const;
    template <class Stream>
    bool readRecord(Stream& s);
    // The image, or its message, into the place (ox, oy) w x h of a display.
    void drawContent(kit::Display& d, int ox, int oy, int w, int h);

    std::vector<std::uint8_t> stored_;
};

// The insertion dialog's memory for the program's lifetime: the folder of
// the last file chosen and the kind (bitmap or metafile) last inserted,
// which selects the first filter shown. exitPictureStatics releases them.
extern qString lastPictureFolder;
extern int lastPictureKind;
void exitPictureStatics();

// The parts of a file name the sequence works on: everything before the
// trailing digits of the name, the digits' value (saturated at 2^31 - 1;
// -1 without digits) and the extension with its dot. Case is kept.
struct PictureName {
    qString base;
    std::int64_t number = -1;
    qString ext;
};
PictureName splitPictureName(const qString& path);
// Hundredths of a millimetre in millimetres. Divided rather than multiplied
// by 0.01, so that an extent of 2540 is exactly 25.4 mm: a picture sized from
// its extents then compares equal to its natural size.
inline double hundredthsToMm(double hundredths) { return hundredths / 100.0; }
// Reads a bitmap file (BMP) into a new bitmap; null when it is missing or
// no bitmap the kit reads.
kit::Bitmap* readBitmapFile(const qString& fileName);
