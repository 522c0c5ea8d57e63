// The array under the font and colour tables: entries on the system heap,
// a default entry answered for any index without one, at most `maximum`
// entries, grown by 5 as entries are added.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "core/runtime/heap.h"

template <class T>
class qTableArray {
public:
    qTableArray() = default;
    ~qTableArray() { clear(); }
    qTableArray(const qTableArray&) = delete;
    qTableArray& operator=(const qTableArray&) = delete;

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    int maximum() const { return maximum_; }
    void setMaximum(int maximum) { maximum_ = static_cast<std::int16_t>(maximum); }

    // A negative index counts as 0; an index at or past the count gives the
    // default entry.
    const T& at(int index) const {
        if (index < 0) index = 0;
        return index < count_ ? items_[index] : default_;
    }
    T* entry(int i) { return (i >= 0 && i < count_) ? items_ + i : nullptr; }
    T* begin() { return items_; }
    T* end() { return items_ + count_; }

    // Room for `capacity` entries in all (below 32768); false when the
    // memory cannot be had (the entries stay).
    bool grow(int capacity) {
        if (capacity > 32767) return false;
        if (capacity <= capacity_) return true;
        void* memory = heap::alloc(sizeof(T) * static_cast<std::size_t>(capacity), false);
        if (!memory) return false;
        auto* grown = static_cast<T*>(memory);
        for (int i = 0; i < capacity; ++i) new (grown + i) T;
        for (int i = 0; i < count_; ++i) grown[i] = std::move(items_[i]);
        release();
        items_ = grown;
        capacity_ = static_cast<std::int16_t>(capacity);
        return true;
    }
    // Appends an entry within the maximum; its index, or -1.
    int append(const T& value) {
        if (count_ >= maximum_) return -1;
        if (count_ == capacity_ && !grow(capacity_ + 5)) return -1;
        items_[count_] = value;
        return count_++;
    }
    void clear() {
        release();
        items_ = nullptr;
        capacity_ = 0;
        count_ = 0;
    }

private:
    void release() {
        for (int i = 0; i < capacity_; ++i) items_[i].~T();
        heap::free(items_);
    }

    T* items_ = nullptr;
    T default_{};
    std::int16_t maximum_ = 1024;
    std::int16_t capacity_ = 0;
    std::int16_t count_ = 0;
};
