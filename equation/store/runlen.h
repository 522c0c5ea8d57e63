// Run-length attribute arrays: one attribute of every character of an
// equation, kept as runs of (value, length). Equations are short and every
// lookup walks the runs from the first, so there is no index: the runs are a
// packed, zero-filled array grown four at a time from the system heap.
//
// The runs keep two rules after every operation: a run holds at most 255
// characters (a longer stretch is several runs, all full but the last), and
// neighbours hold different values except where the left one is full. A run
// of length 0 exists only between split/insertRun and the insertion that
// fills it. Slots between the count and the capacity are zero.
//
// Stream form: i16 count, then per run the value (1 or 2 bytes, low byte
// first) and the length byte. Reading checks the count against the bytes
// left before it allocates, because the bytes come from stored documents.
#pragma once

#include <cstdint>

class qTape;

template <class T>
class qRunLen {
public:
    static_assert(sizeof(T) == 1 || sizeof(T) == 2, "runs hold 8- or 16-bit values");
    static constexpr int kMaxRunLength = 255;
    static constexpr int kMaxCapacity = 32763 + 4;
    static constexpr int kValueBytes = static_cast<int>(sizeof(T));

    struct Run {
        T value;
        std::uint8_t length;
    };

    qRunLen() = default;
    ~qRunLen();
    qRunLen(const qRunLen&) = delete;
    qRunLen& operator=(const qRunLen&) = delete;

    // The value at a position; 0 at or past the end.
    T valueAt(int position) const;
    // The run covering the position (count when past the end) and the
    // offset inside it (past the end: position minus the total).
    int locate(int position, int& offset) const;
    int setRange(int position, T value, int count);
    int insert(int position, T value, int count);
    void erase(int run, int offset, int count);
    int split(int run, int offset, T value);
    int insertRun(int run, T value);
    void removeRun(int run);
    int mergeWithPrevious(int run);
    int grow();

    void write(qTape& tape) const;
    // Replaces the contents from the stream form. False, the array
    // unchanged, when the count is outside 1..32763, the runs need more
    // bytes than the tape has left, the memory cannot be had or a read
    // comes up short.
    bool read(qTape& tape);

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    bool ownsRuns() const { return runs_ != nullptr; }
    const Run& run(int i) const { return runs_[i]; }
    // Gives a whole run another value, its length kept.
    void setRunValue(int i, T value) {
        if (i >= 0 && i < count_) runs_[i].value = value;
    }
    // The sum of the run lengths.
    int total() const;

private:
    void tidy(int from);

    std::int16_t count_ = 0;
    std::int16_t capacity_ = 0;
    Run* runs_ = nullptr;
};

extern template class qRunLen<char>;
extern template class qRunLen<short>;
