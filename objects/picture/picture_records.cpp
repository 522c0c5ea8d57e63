// The picture's record in files and on tapes, and its data part. The record
// carries no length, so reading consumes exactly what the layout says: the
// kind, the path, and for an embedded picture the data part, every size
// checked against the bytes left before anything is allocated (a record
// that claims more than it holds fails the read, as every document reader
// does). The data part's bytes are kept as read and written back unchanged,
// so a picture this system cannot show is still saved whole.
#include <cstring>

#include "core/streams/stream.h"
#include "document/format/streamio.h"
#include "kit/dialogs/message.h"
#include "kit/draw/dib.h"
#include "kit/metafile/wmf.h"
#include "objects/picture/picture.h"

namespace {

std::uint32_t position(qFileStream& s) { return s.tell(); }
std::uint32_t position(qTape& t) { return t.position(); }

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t getU32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

// Reads the data part of an embedded picture into the picture's kept bytes
// and, where the bytes make one, its bitmap or metafile.
template <class Stream>
struct PictureData {
    Stream& s;
    qPicture& picture;
    std::uint64_t end = static_cast<std::uint64_t>(position(s)) + docio::bytesLeft(s);

    bool fail() {
        s.setError();
        return false;
    }
    std::uint64_t left() {
        const std::uint64_t at = position(s);
        return s.error() == 0 && at < end ? end - at : 0;
    }
    // Appends n bytes of the stream to the kept data part.
    bool take(std::vector<std::uint8_t>& kept, std::uint64_t n) {
        if (n > left()) return fail();
        const std::size_t at = kept.size();
        kept.resize(at + static_cast<std::size_t>(n));
        if (n) s.readBytes(kept.data() + at, static_cast<std::uint32_t>(n));
        return s.error() == 0;
    }

    bool bitmapPart() {
        std::vector<std::uint8_t> kept;
        if (!take(kept, 4)) return false;
        const std::uint32_t h = getU32(kept.data());
        if (h == 0) return keep(std::move(kept));
        // A header shorter than the BITMAPINFOHEADER has no size field.
        if (h < 40 || !take(kept, h)) return fail();
        const std::uint32_t bits = getU32(kept.data() + 4 + 20);
        if (!take(kept, bits)) return false;
        kit::DibBytes dib{kept.data() + 4, h, kept.data() + 4 + h, bits};
        kit::Bitmap image;
        std::string why;
        if (kit::readDib(dib, &image, &why) && !image.isEmpty()) picture.setBitmap(new kit::Bitmap(std::move(image)));
        if (picture.bitmap) {
            picture.dropCache();
            picture.cacheBitmap = picture.bitmap;
        }
        return keep(std::move(kept));
    }

    bool metafilePart() {
        std::vector<std::uint8_t> kept;
        if (!take(kept, 4)) return false;
        const std::uint32_t size = getU32(kept.data());
        if (size == 0) return keep(std::move(kept));
        if (!take(kept, 12 + static_cast<std::uint64_t>(size))) return false;
        auto made = std::make_unique<kit::Metafile>();
        std::string why;
        if (kit::metafileFromBits(kept.data() + 16, size, static_cast<std::int32_t>(getU32(kept.data() + 4)),
                                  static_cast<std::int32_t>(getU32(kept.data() + 8)),
                                  static_cast<std::int32_t>(getU32(kept.data() + 12)), made.get(), &why)) {
            delete picture.metafilePicture;
            picture.metafilePicture = made.release();
        }
        return keep(std::move(kept));
    }

    bool keep(std::vector<std::uint8_t>&& kept) {
        picture.stored_ = std::move(kept);
        return true;
    }

    bool read() {
        switch (picture.kind) {
            case qPicture::kBitmap:
            case qPicture::kSequence: return bitmapPart();
            case qPicture::kMetafile: return metafilePart();
            default: return true;
        }
    }
};

template <class Stream>
bool qPicture::readRecord(Stream& s) {
    setBitmap(nullptr);
    dropCache();
    delete metafilePicture;
    metafilePicture = nullptr;
    stored_.clear();
    kind = static_cast<std::int8_t>(docio::u8(s));
    const auto length = docio::get<std::uint16_t>(s);
    if (s.error() || static_cast<std::uint64_t>(length) + 1 > docio::bytesLeft(s)) {
        s.setError();
        return false;
    }
    path.assign(length, '\0');
    if (length) s.readBytes(path.data(), length);
    docio::u8(s);  // the NUL
    if (s.error()) return false;
    if (!path.empty()) {
        loadFromFile();
        return true;
    }
    PictureData<Stream> data{s, *this};
    return data.read();
}

int qPicture::readFromFile(qFileStream& in) {
    if (!qObject::readFromFile(in)) return 0;
    if (!readRecord(in)) in.setError();
    return in.error() ? 0 : 1;
}

void qPicture::readFromTape(qTape& tape) {
    qObject::readFromTape(tape);
    if (tape.error()) return;
    if (!readRecord(tape)) tape.setError();
}

std::vector<std::uint8_t> qPicture::dataPart() const {
    if (!stored_.empty()) return stored_;
    std::vector<std::uint8_t> out;
    if ((kind == kBitmap || kind == kSequence) && bitmap) {
        kit::DibParts dib;
        std::string why;
        if (kit::getDIBits(*bitmap, &dib, &why) && !dib.bits.empty()) {
            putU32(out, static_cast<std::uint32_t>(dib.info.size()));
            out.insert(out.end(), dib.info.begin(), dib.info.end());
            out.insert(out.end(), dib.bits.begin(), dib.bits.end());
        }
    } else if (kind == kMetafile && metafilePicture && !metafilePicture->bytes.empty()) {
        const kit::Metafile& m = *metafilePicture;
        putU32(out, static_cast<std::uint32_t>(m.bytes.size()));
        putU32(out, static_cast<std::uint32_t>(m.mappingMode));
        putU32(out, static_cast<std::uint32_t>(m.xExt));
        putU32(out, static_cast<std::uint32_t>(m.yExt));
        out.insert(out.end(), m.bytes.begin(), m.bytes.end());
    }
    return out;
}

namespace {

template <class Stream>
void writeHead(Stream& s, std::int8_t kind, const qString& path) {
    s.writeByte(static_cast<std::uint8_t>(kind));
    const auto n = static_cast<std::uint16_t>(path.size() > 0xFFFF ? 0xFFFF : path.size());
    s.writeRaw(n);
    s.writeBytes(path.data(), n);
    s.writeByte(0);
}

}  // namespace

int qPicture::writeToFile(qFileStream& out) {
    if (!qObject::writeToFile(out)) return 0;
    writeHead(out, kind, path);
    if (path.empty() && kind >= kBitmap && kind <= kMetafile) {
        const std::vector<std::uint8_t> data = dataPart();
        if (data.empty()) {
            out.writeRaw(std::uint32_t{0});
            kit::showMessage("Error in picture!\nDid not write to file.", "Pelmor",
                             kit::mb::ok | kit::mb::iconExclamation);
        } else {
            out.writeBytes(data.data(), static_cast<std::uint32_t>(data.size()));
        }
    }
    return out.error() ? 0 : 1;
}

void qPicture::writeToTape(qTape& tape) {
    qObject::writeToTape(tape);
    writeHead(tape, kind, path);
    if (path.empty() && kind >= kBitmap && kind <= kMetafile) {
        const std::vector<std::uint8_t> data = dataPart();
        if (data.empty())
            tape.writeRaw(std::uint32_t{0});
        else
            tape.writeBytes(data.data(), static_cast<std::uint32_t>(data.size()));
    }
}

std::uint32_t qPicture::getSavedSize() {
    const auto l = static_cast<std::uint32_t>(path.size());
    std::uint32_t size = 17 + l + 6;
    std::uint32_t data = 0;
    if (path.empty() && kind >= kBitmap && kind <= kMetafile) {
        size = 17 + l + 10;
        data = static_cast<std::uint32_t>(dataPart().size());
        size += data;
    }
    // Never below the tape record: common part, kind, path with its length
    // and NUL, and the data part (a u32 0 when empty).
    const std::uint32_t tape = kTapeSize + 1 + 2 + l + 1 + (path.empty() && kind >= kBitmap && kind <= kMetafile
                                                                  ? (data ? data : 4)
                                                                  : 0);
    return size > tape ? size : tape;
}
