// The idle-task list behind the application's idle passes. Background work
// (program time slices, deferred document work, one-shot updates) is done by
// tasks that the application calls once per pass when it has nothing else to
// do; this class keeps the list and runs a pass, the application decides when.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kit {

// A task returns 0 to stay registered and non-zero to be removed.
using IdleTask = std::function<int()>;

// Names a registered task; 0 never names one.
using IdleTaskId = std::uint64_t;

class IdleTasks {
public:
    IdleTaskId add(IdleTask task);
    // False when the id names no registered task (already removed, or never
    // given out).
    bool remove(IdleTaskId id);
    bool contains(IdleTaskId id) const;
    std::size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }

    // Calls every task once, in registration order. Tasks may add and remove
    // tasks while the pass runs: a task removed before its turn is not
    // called, a task added during the pass is first called by the next pass.
    // A task that returns non-zero is removed.
    void runPass();

private:
    struct Entry {
        IdleTaskId id;
        IdleTask task;
        bool removed = false;
    };

    void compact();

    // Entries are boxed so that a task being called keeps its address while
    // the list grows under it.
    std::vector<std::unique_ptr<Entry>> entries_;
    IdleTaskId nextId_ = 1;
    std::size_t live_ = 0;
    int depth_ = 0;  // passes in progress; the list is compacted only outside them
};

}  // namespace kit
