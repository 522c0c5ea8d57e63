/*
 * Keeps pending operations in a singly linked list and spare records in a second list threaded
 * through the same next pointer. append and pushFront get their record from take, which tries the
 * heap before the spares; pop unlinks the head, passes it to giveBack and then tops up the spares.
 * head and tail are null together, and each record belongs to one list at a time.
 */
#include "document/editor/docop.h"

#include <initializer_list>
#include <new>

#include "core/runtime/heap.h"

qDocOpQ::qDocOpQ() { refillReserve(); }

qDocOpQ::~qDocOpQ() {
    for (qDocOp* list : {head, reserve_}) {
        while (list) {
            qDocOp* next = list->next;
            heap::free(list);
            list = next;
        }
    }
}

void qDocOpQ::refillReserve() {
    while (reserveCount_ < kReserve) {
        void* memory = heap::alloc(sizeof(qDocOp));
        // A failed allocation ends the refill quietly with the reserve short; the next pop tries
        // again.
        if (!memory) return;
        auto* record = new (memory) qDocOp;
        record->next = reserve_;
        reserve_ = record;
        ++reserveCount_;
    }
}

qDocOp* qDocOpQ::take(std::int32_t op, std::int32_t a, std::int32_t b) {
    qDocOp* record = nullptr;
    if (void* memory = heap::alloc(sizeof(qDocOp))) {
        record = new (memory) qDocOp;
    } else if (reserve_) {
        record = reserve_;
        reserve_ = record->next;
        --reserveCount_;
    } else {
        return nullptr;
    }
    record->op = op;
    record->a = a;
    record->b = b;
    record->next = nullptr;
    return record;
}

void qDocOpQ::giveBack(qDocOp* record) {
    if (reserveCount_ < kReserve) {
        record->next = reserve_;
        reserve_ = record;
        ++reserveCount_;
    } else {
        heap::free(record);
    }
}

int qDocOpQ::append(std::int32_t op, std::int32_t a, std::int32_t b) {
    qDocOp* record = take(op, a, b);
    if (!record) return 0;
    if (!head) head = record;
    if (tail) tail->next = record;
    tail = record;
    return 1;
}

int qDocOpQ::pushFront(std::int32_t op, std::int32_t a, std::int32_t b) {
    qDocOp* record = take(op, a, b);
    if (!record) return 0;
    record->next = head;
    head = record;
    // In an empty queue the record is also the last one; with tail left null, a later append would
    // not link behind it.
    if (!tail) tail = record;
    return 1;
}

int qDocOpQ::peek(std::int32_t* op, std::int32_t* a, std::int32_t* b) const {
    if (!head) return 0;
    *op = head->op;
    *a = head->a;
    *b = head->b;
    return 1;
}

int qDocOpQ::pop(std::int32_t* op, std::int32_t* a, std::int32_t* b) {
    if (!head) return 0;
    qDocOp* record = head;
    *op = record->op;
    *a = record->a;
    *b = record->b;
    // Popping the last record must clear tail too, or the next append would write through a
    // pointer to a record already given back.
    if (head == tail) tail = nullptr;
    head = record->next;
    // Comes after the fields and next have been read, since giveBack may free the record or relink
    // it into the reserve.
    giveBack(record);
    refillReserve();
    return 1;
}

int qDocOpQ::containsOp(std::int32_t op) const {
    for (const qDocOp* r = head; r; r = r->next)
        if (r->op == op) return 1;
    return 0;
}

int qDocOpQ::containsOpA(std::int32_t op, std::int32_t a) const {
    for (const qDocOp* r = head; r; r = r->next)
        if (r->op == op && r->a == a) return 1;
    return 0;
}

int qDocOpQ::containsOpAB(std::int32_t op, std::int32_t a, std::int32_t b) const {
    for (const qDocOp* r = head; r; r = r->next)
        if (r->op == op && r->a == a && r->b == b) return 1;
    return 0;
}

int qDocOpQ::size() const {
    int n = 0;
    for (const qDocOp* r = head; r; r = r->next) ++n;
    return n;
}
