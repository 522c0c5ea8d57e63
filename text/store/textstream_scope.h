// The bracket around every operation of the store that changes the text or
// the history. When the recorder could not keep something during the
// outermost operation, the history is cleared as that operation ends and
// the shortage is reported once: a history that misses an edit would undo
// into a wrong text.
#pragma once

#include "opmanager.h"
#include "textstream.h"

class qTextStream::EditScope {
public:
    explicit EditScope(qTextStream& store) : store_(store) {
        if (store_.editDepth_++ == 0) store_.memoryReported_ = false;
    }
    ~EditScope() { --store_.editDepth_; }
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

    int done(int result) {
        if (store_.editDepth_ != 1 || !store_.opManager_ || !store_.opManager_->takeHistoryLost()) return result;
        store_.opManager_->clearAll();
        if (!store_.memoryReported_) store_.reportOutOfMemory();
        store_.memoryReported_ = true;
        return 0;
    }

private:
    qTextStream& store_;
};
