// The two run-time structures through which the interpreter hands variables
// to the op-code routines of qVar: the operand stack of a function frame and
// the index frame of a subscripted access.
//
// The operand stack holds qVar pointers. Table records (variables of the
// program, constants) are only referenced; temporaries (no table bits) are
// owned by the stack and recycled or destroyed when popped. Defined scalar
// temporaries of the boolean, real and complex types go back into small
// per-type pools, so that a loop over scalars does not allocate.
#pragma once

#include <cstdint>

#include "values/typecodes.h"

class qVar;

class qExStack {
public:
    // Room for `capacity` entries and `poolCapacity` recycled scalars per
    // pooled type; valid() answers false when the room could not be had.
    // The pools take room as records come back to them.
    explicit qExStack(int capacity, int poolCapacity = 16);
    // The same with room of the caller's, which outlives the stack: in
    // `room`, `entryRoom` entries (at most `capacity`) and then, for the
    // boolean, real and complex pools in turn, poolRoom[i] records. More
    // entries and records take room of their own as they come, up to the
    // capacities.
    qExStack(int capacity, int poolCapacity, qVar** room, int entryRoom, const std::uint8_t (&poolRoom)[3]);
    // Pops every entry, then destroys the pooled records.
    ~qExStack();
    qExStack(const qExStack&) = delete;
    qExStack& operator=(const qExStack&) = delete;

    bool valid() const { return entries_ != nullptr || capacity_ == 0; }

    int topIndex() const { return top_; }
    int capacity() const { return capacity_; }
    bool empty() const { return top_ < 0; }
    [[gnu::always_inline]] bool full() const { return top_ + 1 >= capacity_; }

    // The top entry, and the entry k places below it (k = 0 is the top); any
    // position below the bottom reads as the empty slot, null.
    qVar* top() const { return below(0); }
    qVar* below(int k) const { return (k >= 0 && top_ - k >= 0) ? entries_[top_ - k] : nullptr; }
    // The same without the test, for a caller that knows the stack holds
    // more than k entries.
    [[gnu::always_inline]] qVar* at(int k) const { return entries_[top_ - k]; }

    // Puts v on top; a full stack stores errStack (and a stack that cannot
    // have the room for it errMemory) and leaves v with the caller.
    [[gnu::always_inline]] bool push(qVar* v, int* err) {
        if (top_ + 1 >= room_) return pushBeyondRoom(v, err);
        entries_[++top_] = v;
        return true;
    }

    // Makes room for `capacity` entries in all, keeping the entries; false
    // (and the stack as it was) when the room cannot be had. A smaller
    // capacity than the present one changes nothing.
    bool grow(int capacity);

    // Removes the top entry: a temporary that is a defined boolean, real or
    // complex scalar goes into that type's pool while it has room (without the
    // display name it may carry), any other temporary is destroyed (so is
    // one still marked as converted for a library call); a table record is
    // only removed. An empty stack stays as it is. (Defined inline at the
    // end of values/var/var.h, where the record is known.)
    inline void pop();
    // Pops up to count entries, stopping at the empty stack.
    void popN(int count);
    // Puts v in place of the entry k places below the top and hands the old
    // entry to the caller; null (and nothing changed) when there is none.
    qVar* exchange(int k, qVar* v);
    // Put the record in place of the top entry (of the one below it, of the
    // one k places below it), which the caller has taken over; the stack
    // holds more entries than the place counts.
    [[gnu::always_inline]] void replaceTop(qVar* v) { entries_[top_] = v; }
    [[gnu::always_inline]] void replaceBelowTop(qVar* v) { entries_[top_ - 1] = v; }
    [[gnu::always_inline]] void replaceAt(int k, qVar* v) { entries_[top_ - k] = v; }
    // Removes the top entry without recycling it; the caller takes it over.
    // The stack must not be empty.
    [[gnu::always_inline]] qVar* detachTopEntry() {
        qVar* v = entries_[top_];
        entries_[top_--] = nullptr;
        return v;
    }

    // A recycled defined scalar temporary of the type (kTypeBool, kTypeReal
    // or kTypeComplex), taken out of its pool; null when the pool is empty or
    // the type has none. The record is plain (kind 2) and unnamed and keeps
    // the old value, which the caller overwrites.
    [[gnu::always_inline]] qVar* takePooled(int type) {
        const int index = poolIndex(type);
        if (index < 0 || pools_[index].count == 0) return nullptr;
        Pool& pool = pools_[index];
        qVar* v = pool.items[--pool.count];
        pool.items[pool.count] = nullptr;
        return v;
    }
    int pooledCount(int type) const;
    [[gnu::always_inline]] bool hasPooled(int type) const { return pools_[poolIndex(type)].count > 0; }
    // The record takePooled would answer, left in the pool (null: none).
    [[gnu::always_inline]] qVar* nextPooled(int type) const {
        const Pool& pool = pools_[poolIndex(type)];
        return pool.count > 0 ? pool.items[pool.count - 1] : nullptr;
    }
    // Whether the next k records that takePooled(kTypeReal) would answer are there
    // (pooled records are plain, unnamed and unconverted): a result made in
    // one of them carries nothing but its value, so that the steps of an
    // expression may keep their temporaries in registers and leave the pool
    // as it is.
    [[gnu::always_inline]] bool hasPlainReals(int k) const { return pools_[1].count >= k; }
    // How many records the pool of reals holds.
    [[gnu::always_inline]] int pooledReals() const { return pools_[1].count; }
    // Gives a temporary to its pool, made plain and unnamed, or destroys it
    // when it cannot be pooled or the pool is full. (Defined inline at the
    // end of values/var/var.h.)
    inline void recycle(qVar* v);
    // The pool of reals as `copies` + 1 takePooled(kTypeReal), then recycle() of
    // the first `copies` taken in the reverse order and of the last one
    // leave it: the top copies + 1 records turn round by one place (the
    // deepest to the top), plain and unnamed as pooled records are. The answer is
    // where they now stand, the one recycled m-th at m and the last taken
    // at `copies`, for the caller to give them their values. The pool holds
    // more than `copies` records (defined real scalars, as recycle() keeps
    // them). (Defined inline at the end of values/var/var.h.)
    inline qVar* const* cycleReals(int copies);

private:
    // A pool holds `count` records in `items`, which has room for `room`
    // (it grows up to the pools' capacity as records come back) and is the
    // stack's own or the caller's.
    struct Pool {
        qVar** items = nullptr;
        int count = 0;
        std::uint16_t room = 0;
        bool owned = false;
    };
    // The boolean, real and complex types have pools 0, 1 and 2.
    [[gnu::always_inline]] static int poolIndex(int type) {
        return type == kTypeBool ? 0 : type == kTypeReal ? 1 : type == kTypeComplex ? 2 : -1;
    }
    static bool refuse(int* err);
    static void destroy(qVar* v);
    // push() past the entries' room: more room up to the capacity.
    bool pushBeyondRoom(qVar* v, int* err);
    // Room for `entries` entries, and with `widen` a capacity of as many.
    bool grow(int entries, bool widen);
    // recycle() of a record its pool has no room for (or that no pool
    // takes): the pool grows up to its capacity, or the record goes.
    void recycleBeyondRoom(qVar* v);

    qVar** entries_ = nullptr;
    int top_ = -1;
    int room_ = 0;      // entries that entries_ has room for
    int capacity_ = 0;  // entries the stack may hold
    int poolCapacity_ = 0;
    bool ownsEntries_ = true;  // false: entries_ is the caller's room
    Pool pools_[3];
};

// The index frame: the subscripts of one access, made by the interpreter
// from the stacked index values and released by the op code that used it.
// A null entry is an omitted subscript (the whole dimension); any other is
// a real scalar (one index) or a real vector (a list of indices).
struct qIndexFrame {
    static constexpr int kMaxSubscripts = 8;

    std::uint8_t count = 0;      // the number of subscripts, 1 to 8
    std::uint8_t allScalar = 0;  // 1 when no entry is null and none has dimensions
    qVar* entries[kMaxSubscripts] = {};
};
