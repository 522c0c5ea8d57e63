// The deferred operation queue of the document editor: records {op, a, b}
// run one per idle pass, first in first out, except that a record pushed to
// the front runs before everything queued.
//
// Records come from the system heap, one per post. The queue also keeps a
// small reserve of records, filled again after every pop, so that the posts
// that end something already begun (the wait cursor, a deferred key) still
// find a record when the heap is exhausted; only when the heap and the
// reserve both fail does a post answer 0.
#pragma once

#include <cstdint>

struct qDocOp {
    std::int32_t op = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;
    qDocOp* next = nullptr;
};

class qDocOpQ {
public:
    // Records the queue tries to keep in reserve.
    static constexpr int kReserve = 16;

    qDocOpQ();
    ~qDocOpQ();
    qDocOpQ(const qDocOpQ&) = delete;
    qDocOpQ& operator=(const qDocOpQ&) = delete;

    // 1 when queued, 0 when no record could be had (the queue unchanged).
    int append(std::int32_t op, std::int32_t a, std::int32_t b);
    int pushFront(std::int32_t op, std::int32_t a, std::int32_t b);
    // The head's fields; 0 when empty (outputs untouched).
    int peek(std::int32_t* op, std::int32_t* a, std::int32_t* b) const;
    // The head's fields, the head unlinked and its record kept or freed; 0
    // when empty.
    int pop(std::int32_t* op, std::int32_t* a, std::int32_t* b);

    int containsOp(std::int32_t op) const;
    int containsOpA(std::int32_t op, std::int32_t a) const;
    int containsOpAB(std::int32_t op, std::int32_t a, std::int32_t b) const;

    bool empty() const { return head == nullptr; }
    int size() const;
    int reserveCount() const { return reserveCount_; }
    // Tops the reserve up from the heap.
    void refillReserve();

    qDocOp* head = nullptr;
    qDocOp* tail = nullptr;

private:
    qDocOp* take(std::int32_t op, std::int32_t a, std::int32_t b);
    void giveBack(qDocOp* record);

    qDocOp* reserve_ = nullptr;
    int reserveCount_ = 0;
};
