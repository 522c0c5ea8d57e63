/*
 * Keeps the operand stack's entries and its three scalar pools in arrays that start small or
 * borrowed and grow on demand. The inline push() and the pool return path deal with the ordinary
 * case and come here only when an array has run out of room. Growth doubles the room up to a fixed
 * capacity, and moves out of a caller's block by copying.
 */
#include "values/var/exstack.h"

#include <algorithm>

#include "core/runtime/heap.h"
#include "values/errorword.h"
#include "values/var/var.h"

namespace {

// The room a pool or an entry array grows to from `room`: twice as much
// (four at first), never past `most`.
int grownRoom(int room, int most) { return std::min(room > 0 ? 2 * room : 4, most); }

}  // namespace

qExStack::qExStack(int capacity, int poolCapacity) {
    if (capacity > 0) {
        entries_ = heap::allocArray<qVar*>(static_cast<std::size_t>(capacity), false);
        if (entries_) capacity_ = room_ = capacity;
    }
    // Pool::room is 16 bits wide, so the capacity is held to what it can store.
    if (poolCapacity > 0) poolCapacity_ = std::min(poolCapacity, static_cast<int>(UINT16_MAX));
}

qExStack::qExStack(int capacity, int poolCapacity, qVar** room, int entryRoom, const std::uint8_t (&poolRoom)[3]) {
    if (capacity > 0 && room) {
        capacity_ = capacity;
        entries_ = room;
        room_ = std::min(entryRoom, capacity);
        ownsEntries_ = false;
    }
    if (poolCapacity > 0) poolCapacity_ = std::min(poolCapacity, static_cast<int>(UINT16_MAX));
    // Pool places follow the caller's unclamped sizes, not the clamped rooms. With entryRoom 16
    // and poolRoom {2, 8, 0}, booleans start at 16 and reals at 18, even if poolCapacity 4 limits
    // the reals to 4 places.
    qVar** next = room ? room + entryRoom : nullptr;
    for (int i = 0; i < 3 && next && poolCapacity_ > 0; ++i) {
        if (poolRoom[i] == 0) continue;
        pools_[i].items = next;
        pools_[i].room = static_cast<std::uint16_t>(std::min<int>(poolRoom[i], poolCapacity_));
        next += poolRoom[i];
    }
}

qExStack::~qExStack() {
    // Popping comes first because it may still put records into the pools, which the loop below
    // then empties.
    popN(top_ + 1);
    if (ownsEntries_) heap::free(entries_);
    for (Pool& pool : pools_) {
        for (int i = 0; i < pool.count; ++i) delete pool.items[i];
        if (pool.owned) heap::free(pool.items);
    }
}

bool qExStack::refuse(int* err) {
    valueerror::store(err, errStack);
    return false;
}

void qExStack::destroy(qVar* v) { delete v; }

bool qExStack::pushBeyondRoom(qVar* v, int* err) {
    if (top_ + 1 >= capacity_) return refuse(err);
    // Only the room grows, not the capacity: with a capacity of 10 it goes 4, 8, 10, and then
    // push() is refused.
    if (!grow(grownRoom(room_, capacity_), false)) {
        valueerror::store(err, errMemory);
        return false;
    }
    entries_[++top_] = v;
    return true;
}

bool qExStack::grow(int capacity) { return grow(capacity, true); }

bool qExStack::grow(int entries, bool widen) {
    if (entries <= room_) {
        if (widen && entries > capacity_) capacity_ = entries;
        return true;
    }
    qVar** larger = heap::allocArray<qVar*>(static_cast<std::size_t>(entries), false);
    if (!larger) return false;
    for (int i = 0; i <= top_; ++i) larger[i] = entries_[i];
    // The old block goes only after the copy, and a caller's block is just left behind.
    if (ownsEntries_) heap::free(entries_);
    entries_ = larger;
    ownsEntries_ = true;
    room_ = entries;
    if (widen && entries > capacity_) capacity_ = entries;
    return true;
}

void qExStack::recycleBeyondRoom(qVar* v) {
    const int index = poolIndex(v->type);
    // A full pool below its capacity gains at least one place, so the recycle() further down finds
    // room.
    if (index >= 0 && v->dimCount == 0 && v->value && v->conversionMark == 0 && pools_[index].count < poolCapacity_) {
        Pool& pool = pools_[index];
        const int room = grownRoom(pool.room, poolCapacity_);
        qVar** items = nullptr;
        if (pool.owned) {
            items = static_cast<qVar**>(heap::resize(pool.items, sizeof(qVar*) * pool.room,
                                                     sizeof(qVar*) * static_cast<std::size_t>(room), false));
        } else if ((items = heap::allocArray<qVar*>(static_cast<std::size_t>(room), false))) {
            for (int i = 0; i < pool.count; ++i) items[i] = pool.items[i];
        }
        if (items) {
            pool.items = items;
            pool.room = static_cast<std::uint16_t>(room);
            pool.owned = true;
            recycle(v);
            return;
        }
    }
    destroy(v);
}

void qExStack::popN(int count) {
    for (int i = 0; i < count && top_ >= 0; ++i) pop();
}

qVar* qExStack::exchange(int k, qVar* v) {
    // With top_ 2, k = 3 falls below the bottom, and v stays with the caller.
    if (k < 0 || top_ - k < 0) return nullptr;
    qVar* old = entries_[top_ - k];
    entries_[top_ - k] = v;
    return old;
}

int qExStack::pooledCount(int type) const {
    const int index = poolIndex(type);
    return index < 0 ? 0 : pools_[index].count;
}
