// The run array's operations. Every operation starts from the walk that
// finds the run covering a position; insert and setRange are built from
// split, insertRun, erase and the merge at the seam, which between them
// keep the runs full-before-repeated and at most 255 long.
#include "equation/store/runlen.h"

#include <algorithm>
#include <cstring>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"

// The array owns its block. grow and read replace it whole, and free the old one only once the new
// one is filled.
template <class T>
qRunLen<T>::~qRunLen() {
    heap::free(runs_);
}

template <class T>
int qRunLen<T>::total() const {
    int sum = 0;
    for (int i = 0; i < count_; ++i) sum += runs_[i].length;
    return sum;
}

// Returns the run and the offset inside it. With lengths 3 and 2, position 3 gives run 1 at offset
// 0, position 5 gives count_ at offset 0 (the end), and position 7 gives count_ at offset 2 (past
// the end). Empty runs are stepped over.
template <class T>
int qRunLen<T>::locate(int position, int& offset) const {
    int start = 0;
    for (int i = 0; i < count_; ++i) {
        const int end = start + runs_[i].length;
        if (end > position) {
            offset = position - start;
            return i;
        }
        start = end;
    }
    offset = position - start;
    return count_;
}

template <class T>
T qRunLen<T>::valueAt(int position) const {
    int offset = 0;
    const int i = locate(position, offset);
    // The sign is tested because locate answers a negative position with a real run and a negative
    // offset.
    return (i < count_ && position >= 0) ? runs_[i].value : T(0);
}

// Adds four slots. A refusal, at the capacity limit or from the heap, leaves the old block and its
// runs in use.
template <class T>
int qRunLen<T>::grow() {
    if (capacity_ > kMaxCapacity - 4) return 0;
    const int capacity = capacity_ + 4;
    Run* runs = heap::allocArray<Run>(static_cast<std::size_t>(capacity));
    if (!runs) return 0;
    if (count_ > 0) std::memcpy(runs, runs_, sizeof(Run) * static_cast<std::size_t>(count_));
    heap::free(runs_);
    runs_ = runs;
    capacity_ = static_cast<std::int16_t>(capacity);
    return 1;
}

// Opens a run of length 0 at i, or at the end when i is count_. The caller has to fill it; until
// then tidy passes it by.
template <class T>
int qRunLen<T>::insertRun(int i, T value) {
    if (i < 0 || i > count_) return 0;
    if (count_ >= capacity_ && !grow()) return 0;
    std::memmove(runs_ + i + 1, runs_ + i, sizeof(Run) * static_cast<std::size_t>(count_ - i));
    runs_[i] = Run{value, 0};
    ++count_;
    return 1;
}

// Cuts run i at the offset and puts an empty run of the new value in the gap: length 10 cut at 4
// becomes 4, 0, 6. A cut at the run's end needs no tail and only inserts.
template <class T>
int qRunLen<T>::split(int i, int offset, T value) {
    if (i < 0 || i >= count_ || offset <= 0 || offset > runs_[i].length) return 0;
    if (offset == runs_[i].length) return insertRun(i + 1, value);
    // Two slots are needed, one for the new run and one for the tail, hence capacity_ - 1.
    if (count_ >= capacity_ - 1 && !grow()) return 0;
    if (count_ >= capacity_ - 1) return 0;
    std::memmove(runs_ + i + 3, runs_ + i + 1, sizeof(Run) * static_cast<std::size_t>(count_ - i - 1));
    runs_[i + 2] = Run{runs_[i].value, static_cast<std::uint8_t>(runs_[i].length - offset)};
    runs_[i + 1] = Run{value, 0};
    runs_[i].length = static_cast<std::uint8_t>(offset);
    count_ += 2;
    // A full run cut in two leaves its tail beside the run that continued
    // it: the two are joined.
    mergeWithPrevious(i + 3);
    return 1;
}

template <class T>
void qRunLen<T>::removeRun(int i) {
    if (i < 0 || i >= count_) return;
    std::memmove(runs_ + i, runs_ + i + 1, sizeof(Run) * static_cast<std::size_t>(count_ - i - 1));
    --count_;
    runs_[count_] = Run{T(0), 0};
}

// Returns 1 only when run i is gone. Lengths 200 and 100 exceed 255 together, so they become 255
// and 45, both runs stay and the result is 0.
template <class T>
int qRunLen<T>::mergeWithPrevious(int i) {
    if (i <= 0 || i >= count_ || runs_[i].value != runs_[i - 1].value) return 0;
    const int sum = runs_[i - 1].length + runs_[i].length;
    if (sum <= kMaxRunLength) {
        runs_[i - 1].length = static_cast<std::uint8_t>(sum);
        removeRun(i);
        return 1;
    }
    runs_[i - 1].length = kMaxRunLength;
    runs_[i].length = static_cast<std::uint8_t>(sum - kMaxRunLength);
    return 0;
}

// The steps above keep the runs tidy where they work, but a full run cut or
// shortened can leave its remainder beside an equal neighbour: from run
// `from` on, equal neighbours are joined (the left filled to 255 first).
// Empty runs, which an insertion is about to fill, are left alone.
template <class T>
void qRunLen<T>::tidy(int from) {
    // Starts at 1 at the earliest because run 0 has no left neighbour. After a join k stays put,
    // since the next run has moved into its place.
    for (int k = std::max(from, 1); k < count_;) {
        const Run& left = runs_[k - 1];
        const Run& right = runs_[k];
        if (left.length != 0 && right.length != 0 && left.value == right.value && left.length < kMaxRunLength) {
            if (mergeWithPrevious(k)) continue;
        }
        ++k;
    }
}

template <class T>
int qRunLen<T>::insert(int position, T value, int count) {
    if (count <= 0) return 1;
    if (position < 0) return 0;
    int offset = 0;
    int i = locate(position, offset);
    // An offset left over at the end means the position lies beyond it; offset 0 there is an
    // append.
    if (i >= count_ && offset > 0) return 0;
    const int first = i;
    int receiver;
    // Within a stretch of equal runs it does not matter which one grows, so the last is taken: the
    // earlier ones are full and it holds the room.
    if (i < count_ && runs_[i].value == value) {
        while (i + 1 < count_ && runs_[i + 1].value == value) ++i;
        receiver = i;
    } else if (offset > 0) {
        if (!split(i, offset, value)) return 0;
        receiver = i + 1;
    } else if (i > 0 && runs_[i - 1].value == value) {
        // At a boundary the run on the left may hold the value already; growing it avoids a second
        // run beside it.
        receiver = i - 1;
    } else {
        if (!insertRun(i, value)) return 0;
        receiver = i;
    }
    // What does not fit goes into new runs behind the receiver. A run of 200 given 400 more takes
    // 55, and the other 345 become runs of 255 and 90.
    const int room = kMaxRunLength - runs_[receiver].length;
    if (count <= room) {
        runs_[receiver].length = static_cast<std::uint8_t>(runs_[receiver].length + count);
    } else {
        runs_[receiver].length = kMaxRunLength;
        int remainder = count - room;
        for (int j = receiver + 1; remainder > 0; ++j) {
            if (!insertRun(j, value)) return 0;
            const int take = std::min(remainder, kMaxRunLength);
            runs_[j].length = static_cast<std::uint8_t>(take);
            remainder -= take;
        }
    }
    tidy(first);
    return 1;
}

// Takes count elements away from the offset in run i onwards, stopping at the end of the array.
// With lengths 5, 4, 6, erase(0, 3, 8) takes 2 from the first, all 4 of the second and 2 of the
// third, leaving 3 and 4.
template <class T>
void qRunLen<T>::erase(int i, int offset, int count) {
    if (i < 0 || i >= count_ || count <= 0 || offset < 0) return;
    const int k = std::min(runs_[i].length - offset, count);
    int j;
    if (runs_[i].length > k) {
        runs_[i].length = static_cast<std::uint8_t>(runs_[i].length - std::max(k, 0));
        j = i + 1;
    } else {
        removeRun(i);
        j = i;
    }
    int remaining = count - std::max(k, 0);
    while (remaining > 0 && j < count_) {
        if (runs_[j].length > remaining) {
            runs_[j].length = static_cast<std::uint8_t>(runs_[j].length - remaining);
            remaining = 0;
            break;
        }
        remaining -= runs_[j].length;
        removeRun(j);
    }
    // Run j is now the first one behind the gap and may equal the run before it.
    mergeWithPrevious(j);
    tidy(i);
}

template <class T>
int qRunLen<T>::setRange(int position, T value, int count) {
    if (position < 0) return 0;
    int offset = 0;
    const int i = locate(position, offset);
    if (i >= count_) return 0;
    if (count <= 0) return 1;
    // Callers stay inside the array; a range that runs past it is cut at
    // the end, so the total never changes.
    count = std::min(count, total() - position);
    if (runs_[i].value != value) {
        // Erasing and inserting the same count keeps the total, so positions behind the range do
        // not shift.
        erase(i, offset, count);
        return insert(position, value, count);
    }
    if (offset + count <= runs_[i].length) return 1;
    // The part of the range behind run i. With length 10, offset 4 and count 20 that is 14;
    // following runs that already hold the value are deducted before anything is changed.
    int remaining = offset + count - runs_[i].length;
    int j = i + 1;
    for (; j < count_ && runs_[j].value == value; ++j) {
        remaining -= runs_[j].length;
        if (remaining <= 0) return 1;
    }
    erase(j, 0, remaining);
    // The position lies in a run that already holds the value, so insert lengthens that stretch by
    // what was erased behind it.
    return insert(position, value, remaining);
}

// A 16-bit count, then value and length for each run: three runs take 8 bytes with char values and
// 11 with short ones. read depends on this layout.
template <class T>
void qRunLen<T>::write(qTape& tape) const {
    tape.writeRaw(count_);
    for (int i = 0; i < count_; ++i) {
        if constexpr (sizeof(T) == 1) {
            tape.writeByte(static_cast<std::uint8_t>(runs_[i].value));
        } else {
            tape.writeRaw(static_cast<std::int16_t>(runs_[i].value));
        }
        tape.writeByte(runs_[i].length);
    }
}

template <class T>
bool qRunLen<T>::read(qTape& tape) {
    std::int16_t count = 0;
    tape.readRaw(count);
    if (tape.error()) return false;
    const std::uint32_t left = tape.capacity() - tape.position();
    // The count is checked against the bytes left before memory is asked for, and the limit leaves
    // space for the four spare slots added below.
    if (count < 1 || count > kMaxCapacity - 4 ||
        static_cast<std::uint32_t>(count) * static_cast<std::uint32_t>(kValueBytes + 1) > left) {
        tape.setError();
        return false;
    }
    Run* runs = heap::allocArray<Run>(static_cast<std::size_t>(count) + 4);
    if (!runs) return false;
    for (int i = 0; i < count; ++i) {
        if constexpr (sizeof(T) == 1) {
            std::uint8_t v = 0;
            tape.readBytes(&v, 1);
            runs[i].value = static_cast<T>(v);
        } else {
            std::int16_t v = 0;
            tape.readRaw(v);
            runs[i].value = static_cast<T>(v);
        }
        std::uint8_t length = 0;
        tape.readBytes(&length, 1);
        runs[i].length = length;
    }
    // Nothing has touched the present runs up to here, so a short tape leaves the array as it was.
    if (tape.error()) {
        heap::free(runs);
        return false;
    }
    heap::free(runs_);
    runs_ = runs;
    count_ = count;
    capacity_ = static_cast<std::int16_t>(count + 4);
    return true;
}

// The member bodies are visible only in this file, so an array of another element type needs its
// own line here to link.
template class qRunLen<char>;
template class qRunLen<short>;
