// libFuzzer target: any bytes, read as a metafile and as a placeable
// metafile file. A metafile that passes the check is walked record by
// record, every parameter read and every embedded DIB decoded, and played
// onto a bitmap display twice: as a picture in a place and under the
// display's own mapping; written again as a placeable file it must read back
// the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/draw/bitmap.h"
#include "kit/draw/dib.h"
#include "kit/draw/raster_display.h"
#include "kit/metafile/wmf.h"
#include "kit/metafile/wmf_player.h"
#include "kit/metafile/wmf_records.h"
#include "kit/system/application.h"

namespace {

// Where the DIB of a record that carries one starts (its parameter word), or
// -1 for records without one.
int dibAt(const kit::WmfRecord& r) {
    using F = kit::WmfFunction;
    const std::size_t withoutBitmap = r.function >> 8;  // parameters of the bitmap-less form
    switch (static_cast<F>(r.function)) {
    case F::DibStretchBlt:
        return r.paramWords == withoutBitmap ? -1 : 10;
    case F::DibBitBlt:
        return r.paramWords == withoutBitmap ? -1 : 8;
    case F::StretchDib:
        return 11;
    case F::SetDibToDev:
        return 9;
    case F::DibCreatePatternBrush:
        return 2;
    default:
        return -1;
    }
}

std::uint32_t walk(const kit::Metafile& m) {
    std::uint32_t sum = 0;
    kit::WmfRecords records(m);
    kit::WmfRecord r;
    while (records.next(&r)) {
        const kit::WmfRecordInfo* info = kit::wmfRecordInfo(r.function);
        if (info && r.paramWords < info->minParams) std::abort();  // the check let it through
        for (std::size_t i = 0; i <= r.paramWords + 1; ++i) sum += r.u16(i) + r.u32(i);
        const int at = dibAt(r);
        if (at >= 0) {
            const std::size_t from = static_cast<std::size_t>(at);
            const std::vector<std::uint8_t> dib(r.bytesFrom(from), r.bytesFrom(from) + r.byteCountFrom(from));
            kit::Bitmap bitmap;
            std::string why;
            kit::readDib(kit::packedDib(dib.data(), dib.size()), &bitmap, &why);
        }
    }
    return sum;
}

// A metafile that passed the check plays; its records stay inside the
// display's clip and its state does not outlive the play.
void play(const kit::Metafile& m) {
    kit::Bitmap bitmap = kit::Bitmap::compatible(64, 48);
    kit::RasterDisplay display(bitmap);
    display.intersectClipRect(0, 0, 60, 44);
    if (!kit::drawMetafile(display, m, {2, 2, 62, 46}, nullptr)) std::abort();
    if (!kit::playMetafile(display, m, nullptr)) std::abort();
    if (display.mapMode() != kit::mapmode::text || display.clipBox().right != 60) std::abort();
    std::uint32_t c = 0;
    if (!bitmap.pixel(63, 47, &c) || c != 0) std::abort();  // outside the clip
}

void readAsMetafile(const std::vector<std::uint8_t>& bytes) {
    kit::Metafile m;
    std::string why;
    if (!kit::metafileFromBits(bytes.data(), bytes.size(), 8, 1000, 1000, &m, &why)) return;
    walk(m);
    play(m);
    std::vector<std::uint8_t> file;
    if (!kit::writePlaceable(m, &file, &why)) return;
    kit::Metafile again;
    if (!kit::readPlaceable(file.data(), file.size(), &again, &why) || again.bytes != m.bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Fonts and text need the platform's font system, headless.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static kit::Application app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the input's length, so a read past it is caught.
    const std::vector<std::uint8_t> bytes(data, data + size);
    readAsMetafile(bytes);
    kit::Metafile m;
    std::string why;
    if (kit::readPlaceable(bytes.data(), bytes.size(), &m, &why)) {
        if (m.xExt < 1 || m.yExt < 1) std::abort();
        walk(m);
        play(m);
    }
    return 0;
}
