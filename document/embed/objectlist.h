// A document's object list: the table of its embedded objects. Paragraph
// text names an object by its index here, so indexes never change while the
// document lives and a saved document keeps every anchored object at its
// index.
//
// Entry flags: bit 0 occupied (the slot must not be reused), bit 1 anchored
// (the text refers to the object; only anchored objects are saved, copied,
// refreshed and notified). An entry is live when it is anchored and holds an
// object.
//
// Record in a document body: u8 10, i16 count, then per entry the byte 0
// (empty) or the type letter and the object's file record. On a tape (the
// clipboard copy) the entries of an index list, each the byte 0 or the
// letter and the tape record.
#pragma once

#include <cstdint>

class qDocInfo;
class qExModule;
class qFileStream;
class qObject;
class qTape;

struct qObjectEntry {
    qObject* object = nullptr;
    std::uint8_t flags = 0;

    static constexpr std::uint8_t kOccupied = 0x01;
    static constexpr std::uint8_t kAnchored = 0x02;
    bool isLive() const { return (flags & kAnchored) && object; }
};

// The object indexes of a copied range, each once.
class qObjectIndexList {
public:
    qObjectIndexList() = default;
    ~qObjectIndexList();
    qObjectIndexList(const qObjectIndexList&) = delete;
    qObjectIndexList& operator=(const qObjectIndexList&) = delete;

    int count() const { return count_; }
    std::uint16_t at(int i) const { return indexes_[i]; }
    // Room for k more (exactly; at most 32767 in all).
    int grow(int k);
    // Appends an index (growing by 10); 0 when it cannot.
    int add(std::uint16_t index);
    void writeToTape(qTape& tape) const;
    // The form writeToTape makes: 0 on a negative count, one the tape cannot
    // hold or a short tape.
    int readFromTape(qTape& tape);

private:
    std::uint16_t* indexes_ = nullptr;
    std::int16_t capacity_ = 0;
    std::int16_t count_ = 0;
};

class qObjectList {
public:
    static constexpr std::uint8_t kTag = 10;
    static constexpr int kMaxEntries = 32767;

    explicit qObjectList(qDocInfo* owner = nullptr) : owner_(owner) {}
    ~qObjectList();
    qObjectList(const qObjectList&) = delete;
    qObjectList& operator=(const qObjectList&) = delete;

    qDocInfo* owner() const { return owner_; }
    void setOwner(qDocInfo* owner) { owner_ = owner; }
    int count() const { return count_; }
    int capacity() const { return capacity_; }
    int maxCount() const { return maxCount_; }
    void setMaxCount(int n) { maxCount_ = static_cast<std::int16_t>(n); }
    // Entry i; null out of range.
    qObjectEntry* entry(int i) { return (i >= 0 && i < count_) ? entries_ + i : nullptr; }
    // The object of a live entry; null for any other index.
    qObject* liveObject(int i);

    // Adds an object: the first entry not occupied is reused (its old object
    // deleted), else one is appended (growing by 10). Its index, or -1 when
    // maxCount entries are in use or the array cannot grow (the caller keeps
    // the object then). The list owns what it added.
    int add(qObject* object);
    void clear();
    int grow(int k);

    // The factories: a new object by the stream's type letter that has read
    // its record, or null in the slot (the letter 0: an empty entry). 0 when
    // the letter names no class, the record fails or the stream failed.
    static int createFromFile(qObject** slot, qFileStream& in, qDocInfo* owner);
    static int createFromTape(qObject** slot, qTape& tape, qDocInfo* owner);

    // The record: 0 on a wrong tag, a negative count or one the bytes left
    // cannot hold, an unknown type letter or a record that fails; the list
    // then keeps the entries read before.
    int readFromFile(qFileStream& in);
    int writeToFile(qFileStream& out);
    // With each live object's data snapshot (program-bound objects).
    int writeToFileWithData(qFileStream& out);
    void writeToTape(qTape& tape, const qObjectIndexList& indexes);
    // Reads the entries of an index list and appends them (accept), or
    // reads and drops them.
    void readFromTape(qTape& tape, const qObjectIndexList& indexes, int accept);
    std::uint32_t savedSize(const qObjectIndexList& indexes);
    std::uint32_t entrySavedSize(const qObjectEntry& e);
    int writeEntry(qObjectEntry& e, qFileStream& out);
    int writeEntryWithData(qObjectEntry& e, qFileStream& out);
    void writeTapeEntry(qObjectEntry& e, qTape& tape);

    // The walks (each from index 0 up).
    void notifyScaleChanged();
    void bindVariables(qExModule* scope);
    void clearDataChanged();
    void markDataChanged();
    void notifyOptionsChanged();
    int anyDataShapeChanged();
    int hasProgramObjects();
    int anyRefersToVariable(const char* module, const char* name);
    int updateFromData();

private:
    int writeRecord(qFileStream& out, bool withData);
    void dropScratch();

    qDocInfo* owner_;
    qObjectEntry* entries_ = nullptr;
    qObjectEntry scratch_{};
    std::int16_t maxCount_ = kMaxEntries;
    std::int16_t capacity_ = 0;
    std::int16_t count_ = 0;
};
