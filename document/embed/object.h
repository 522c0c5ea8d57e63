// The interface of the objects embedded in documents (graphs, images,
// tables, variable texts, pictures, equations): 67 virtual operations in a
// fixed order, the data common to every object, the common record in files
// and on tapes, and the RTF picture group through which objects export their
// metafiles. Everything outside the object classes (line breaking and
// drawing, painting, the clipboard copy, export, loading and saving) reaches
// an object only through this interface.
//
// Common record: in a file the tag 12, f64 width (mm), f64 height (mm), u8
// flags; on a tape the same 17 bytes without the tag. Each class's record
// continues right behind it. Reading clears flag bits 0 to 2 (selected,
// changed, animating); bits 3 to 7 come from loaded documents and are kept.
// The width and height read are held within 0 .. kLongestMm (NaN gives 0),
// so that every kind of object lays out, draws and exports a damaged size
// as a size a page can have.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/text/qstring.h"
#include "document/info/docinfo.h"

class qColorTable;
class qExModule;
class qFileStream;
class qFontTable;
class qPane;
class qTape;
namespace kit {
class Bitmap;
class Display;
struct Metafile;
}  // namespace kit

// The drawing state handed to every object that draws: redraw changed
// objects only, the owner (whose display is the target), the area being
// painted (device pixels) and a flag the image's RTF export sets.
struct qDrawInfo {
    std::int32_t changedOnly = 0;
    qDocInfo* owner = nullptr;
    qPxRect update{};
    std::int32_t exporting = 0;
};

class qObject {
public:
    static constexpr std::uint8_t kTag = 12;
    static constexpr std::uint32_t kTapeSize = 17;
    // The longest side a stored object has: 100 m, beyond any paper and any
    // table of 999 rows. In the finest units it becomes (twips, hundredths
    // of a millimetre, dots of a 1200 dpi printer) it stays below 10^7, so
    // that sums, differences and halves of such lengths keep to 32 bits.
    static constexpr double kLongestMm = 100000;
    // A stored length held within 0 .. kLongestMm; NaN gives 0.
    static double heldLength(double mm);

    // Flag bits.
    static constexpr std::uint8_t kSelected = 0x01;
    static constexpr std::uint8_t kChanged = 0x02;
    static constexpr std::uint8_t kAnimating = 0x04;
    static constexpr std::uint8_t kFullWidth = 0x08;
    static constexpr std::uint8_t kSaved4 = 0x10;
    static constexpr std::uint8_t kSaved5 = 0x20;
    static constexpr std::uint8_t kWidthLock = 0x40;
    static constexpr std::uint8_t kSizeLock = 0x80;

    // Objects come from the system heap; a failed allocation gives null.
    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* p) noexcept;

    qObject(const qObject&) = delete;
    qObject& operator=(const qObject&) = delete;

    // --- the 67 operations, in slot order --------------------------------------------
    virtual int isNonPicture();                                                   //  1
    virtual int isSelected();                                                     //  2
    virtual void select();                                                        //  3
    virtual void deselect();                                                      //  4
    virtual int isChanged();                                                      //  5
    virtual void markDataChanged();                                               //  6
    virtual void clearChanged();                                                  //  7
    virtual int testStateBit2();                                                  //  8
    virtual void setStateBit2(int on);                                            //  9
    // Bit 3 (kFullWidth): the object spans the width of the text. Line
    // breaking sets its width to the line's and offers it that width to lay
    // out in.
    virtual int testFlagBit3();                                                   // 10
    virtual void setFlagBit3(int on);                                             // 11
    virtual int testFlagBit4();                                                   // 12
    virtual void setFlagBit4(int on);                                             // 13
    virtual int testFlagBit5();                                                   // 14
    virtual void setFlagBit5(int on);                                             // 15
    virtual int testFlagBit6();                                                   // 16
    virtual void setFlagBit6(int on);                                             // 17
    virtual int isSizeLocked();                                                   // 18
    virtual void setSizeLocked(int on);                                           // 19
    virtual int isResizable();                                                    // 20
    virtual int isUnconstrained();                                                // 21
    virtual double getHeight();                                                   // 22
    virtual double getWidth();                                                    // 23
    virtual void setHeight(double mm);                                            // 24
    virtual void setWidth(double mm);                                             // 25
    virtual double getMinWidth(int inches);                                       // 26
    virtual double getMinHeight(int inches);                                      // 27
    virtual int getGripWidth();                                                   // 28
    virtual int getGripHeight();                                                  // 29
    virtual char getTypeId() = 0;                                                 // 30
    virtual int queryDrawMode();                                                  // 31
    virtual void reloadFrame();                                                   // 32
    virtual void animateStep(qPane* pane, qPxRect* rect, const qPxRect& clip);    // 33
    virtual void nextFrame(int x, int y, int width, int height, qDrawInfo& info); // 34
    virtual int getWidthPx(kit::Display* display);                                // 35
    virtual int getHeightPx(kit::Display* display);                               // 36
    virtual int getBaselinePx(kit::Display* display);                             // 37
    virtual void computeExtent(int* width, int* ascent, int* descent, int* screenWidth,
                               int* screenDescent);                               // 38
    // The selection frame of a selected object, with its resize marks.
    virtual void drawFrame(kit::Display* display, int left, int right, int top, int bottom, int widthPx,
                           int heightPx);                                         // 39
    // Copies the kept drawing (through `bitmapDisplay`, or a bitmap display
    // made on cacheBitmap) to the owner's display inside the update
    // rectangle, then frames a selected object; y is the bottom edge.
    virtual void drawSelection(kit::Display* bitmapDisplay, qDrawInfo& info, int x, int y, int widthPx,
                               int heightPx);                                     // 40
    virtual void getTypeName(qString& text) = 0;                                  // 41
    virtual void getDataRect(int rect[4]);                                        // 42
    // A slot kept for the order of the table: every object answers 0 and
    // nothing asks it.
    virtual int queryReserved42();                                                // 43
    virtual int editProperties(void* parent) = 0;                                 // 44
    virtual void draw(int x, int y, int width, int height, int rise, qDrawInfo& info,
                      int number) = 0;                                            // 45
    virtual void applyState(const std::uint8_t* buffer, int length) = 0;          // 46
    virtual void markUsedFontsAndColors();                                        // 47
    virtual void remapFonts(const qFontTable& newTable, const qFontTable& oldTable);    // 48
    virtual void remapColors(const qColorTable& newTable, const qColorTable& oldTable); // 49
    virtual int isDataShapeChanged();                                             // 50
    virtual int updateFromData();                                                 // 51
    virtual int isProgramBound();                                                 // 52
    virtual void onScaleChanged();                                                // 53
    virtual void bindVariables(qExModule* scope);                                 // 54
    virtual void clearDataChanged();                                              // 55
    virtual int refersToVariable(const char* module, const char* name);          // 56
    virtual void onOptionsChanged();                                              // 57
    virtual int readFromFile(qFileStream& in);                                    // 58
    virtual int writeToFile(qFileStream& out);                                    // 59
    virtual int writeToFileWithData(qFileStream& out);                            // 60
    virtual void readFromTape(qTape& tape);                                       // 61
    virtual void writeToTape(qTape& tape);                                        // 62
    virtual void writePlainText(qTape& tape);                                     // 63
    virtual int writeRtf(std::ostream& out) = 0;                                  // 64
    virtual int writeRtfPicture(std::ostream& out, const kit::Metafile& picture, int goalWidth,
                                int goalHeight, int xScale, int yScale);          // 65
    virtual std::uint32_t getSavedSize();                                         // 66
    virtual ~qObject();                                                           // 67

    // --- beside the slots ------------------------------------------------------------
    // The RTF of an equation anchored with its number (code 22), on lines of
    // its own; 1 when the stream is good. The base writes nothing: only an
    // equation has a numbered form.
    virtual int writeRtfNumbered(std::ostream& out, int number);
    // The Copy command: the bitmap an object puts on the clipboard beside
    // its metafile (null: none, the base), and what an object redoes after
    // it was drawn into the copy's metafile with other scales (the base:
    // nothing).
    virtual kit::Bitmap* clipboardBitmap();
    virtual void afterMetafileCopy();

    // The kept drawing for a window (owned; a picture may point it at its own
    // bitmap and take care of that itself) and a picture's metafile (owned).
    kit::Bitmap* cacheBitmap = nullptr;
    kit::Metafile* metafilePicture = nullptr;
    // A bitmap for a kept drawing of that size, null when none can be had;
    // one past 16 M pixels counts as such (a damaged size would otherwise
    // take all the memory there is), and the object then draws directly.
    static kit::Bitmap* newCacheBitmap(int widthPx, int heightPx);
    double width = 0;
    double height = 0;
    std::uint8_t flags = 0;

protected:
    // The five common fields zero, then the changed bit set: every object
    // starts out changed.
    qObject();

    void setBit(std::uint8_t bit, int on) { flags = on ? (flags | bit) : (flags & ~bit); }
};

// The type names by letter ("Graph", "Image", "Table", "Variable",
// "Picture", "Equation"); null for a letter that names no class.
const char* objectTypeName(char letter);
