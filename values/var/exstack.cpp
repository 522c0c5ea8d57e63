#include "values/var/exstack.h"

#include "core/runtime/heap.h"
#include "values/errorword.h"
#include "values/var/var.h"

qExStack::qExStack(int capacity, int poolCapacity) {
    if (capacity > 0) {
        entries_ = heap::allocArray<qVar*>(static_cast<std::size_t>(capacity));
        if (entries_) capacity_ = capacity;
    }
    if (poolCapacity > 0) {
        bool complete = true;
        for (Pool& pool : pools_) {
            pool.items = heap::allocArray<qVar*>(static_cast<std::size_t>(poolCapacity));
            complete = complete && pool.items;
        }
        // Pools are an economy, not a need: without all of them, none.
        if (complete) {
            poolCapacity_ = poolCapacity;
        } else {
            for (Pool& pool : pools_) {
                heap::free(pool.items);
                pool.items = nullptr;
            }
        }
    }
}

qExStack::~qExStack() {
    popN(top_ + 1);
    heap::free(entries_);
    for (Pool& pool : pools_) {
        for (int i = 0; i < pool.count; ++i) delete pool.items[i];
        heap::free(pool.items);
    }
}

bool qExStack::refuse(int* err) {
    valueerror::store(err, errStack);
    return false;
}

void qExStack::destroy(qVar* v) { delete v; }

bool qExStack::grow(int capacity) {
    if (capacity <= capacity_) return true;
    qVar** larger = heap::allocArray<qVar*>(static_cast<std::size_t>(capacity));
    if (!larger) return false;
    for (int i = 0; i <= top_; ++i) larger[i] = entries_[i];
    heap::free(entries_);
    entries_ = larger;
    capacity_ = capacity;
    return true;
}

void qExStack::popN(int count) {
    for (int i = 0; i < count && top_ >= 0; ++i) pop();
}

qVar* qExStack::exchange(int k, qVar* v) {
    if (k < 0 || top_ - k < 0) return nullptr;
    qVar* old = entries_[top_ - k];
    entries_[top_ - k] = v;
    return old;
}

int qExStack::pooledCount(int type) const {
    const int index = poolIndex(type);
    return index < 0 ? 0 : pools_[index].count;
}
