/*
 * Removal takes two steps: remove and runPass only mark an entry and lower live_, and compact
 * erases marked entries once no pass is running. Until then entries_ may hold more entries than
 * live_ counts.
 */
#include "idle_tasks.h"

#include <algorithm>

namespace kit {

IdleTaskId IdleTasks::add(IdleTask task) {
    // Calling an empty std::function would throw in the middle of a pass.
    if (!task) return 0;
    IdleTaskId id = nextId_++;
    entries_.push_back(std::make_unique<Entry>(Entry{id, std::move(task)}));
    ++live_;
    return id;
}

bool IdleTasks::remove(IdleTaskId id) {
    for (auto& e : entries_) {
        if (e->id == id && !e->removed) {
            e->removed = true;
            --live_;
            compact();
            return true;
        }
    }
    return false;
}

bool IdleTasks::contains(IdleTaskId id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [id](const auto& e) { return e->id == id && !e->removed; });
}

void IdleTasks::runPass() {
    struct Depth {
        IdleTasks& tasks;
        explicit Depth(IdleTasks& t) : tasks(t) { ++tasks.depth_; }
        // Runs even when a task throws, so depth_ cannot stay raised and block compaction for
        // good.
        ~Depth() {
            --tasks.depth_;
            tasks.compact();
        }
    } depth(*this);

    // Entries only move at compaction, which waits for the pass to end, so
    // indices below the starting size keep naming the same tasks.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry* e = entries_[i].get();
        if (e->removed) continue;
        int result = e->task();
        // A task that removed itself during its call is already marked and counted; without the
        // second test live_ would drop twice.
        if (result != 0 && !e->removed) {
            e->removed = true;
            --live_;
        }
    }
}

void IdleTasks::compact() {
    // With a pass nested in a task, depth_ goes 2, 1, 0, and only the outermost end erases.
    if (depth_ > 0) return;
    std::erase_if(entries_, [](const auto& e) { return e->removed; });
}

}  // namespace kit
