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

class qVar;

class qExStack {
public:
    // Room for `capacity` entries and `poolCapacity` recycled scalars per
    // pooled type; valid() answers false when the room could not be had.
    explicit qExStack(int capacity, int poolCapacity = 16);
    // Pops every entry, then destroys the pooled records.
    ~qExStack();
    qExStack(const qExStack&) = delete;
    qExStack& operator=(const qExStack&) = delete;

    bool valid() const { return entries_ != nullptr || capacity_ == 0; }

    int topIndex() const { return top_; }
    int capacity() const { return capacity_; }
    bool empty() const { return top_ < 0; }

    // The top entry, and the entry k places below it (k = 0 is the top); any
    // position below the bottom reads as the empty slot, null.
    qVar* top() const { return below(0); }
    qVar* below(int k) const { return (k >= 0 && top_ - k >= 0) ? entries_[top_ - k] : nullptr; }

    // Puts v on top; a full stack stores 37 and leaves v with the caller.
    bool push(qVar* v, int* err);

    // Makes room for `capacity` entries in all, keeping the entries; false
    // (and the stack as it was) when the room cannot be had. A smaller
    // capacity than the present one changes nothing.
    bool grow(int capacity);

    // Removes the top entry: a temporary that is a defined scalar of type 3,
    // 5 or 7 goes into that type's pool while it has room, any other
    // temporary is destroyed (so is one still marked as converted for a
    // library call); a table record is only removed. An empty stack stays as
    // it is.
    void pop();
    // Pops up to count entries, stopping at the empty stack.
    void popN(int count);
    // Puts v in place of the entry k places below the top and hands the old
    // entry to the caller; null (and nothing changed) when there is none.
    qVar* exchange(int k, qVar* v);

    // A recycled defined scalar temporary of the type (3, 5 or 7), taken out
    // of its pool; null when the pool is empty or the type has none. The
    // record keeps the old value, which the caller overwrites.
    qVar* takePooled(int type);
    int pooledCount(int type) const;

private:
    struct Pool {
        qVar** items = nullptr;
        int count = 0;
    };
    static int poolIndex(int type);

    qVar** entries_ = nullptr;
    int top_ = -1;
    int capacity_ = 0;
    int poolCapacity_ = 0;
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
