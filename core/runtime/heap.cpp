// The heap on the C library's own: large blocks stay with the process from
// one statement to the next, what is large or newly gained is offered to
// the system's huge pages, and a give-back after a deep recursion returns
// the free memory and keeps it returned while Pelmor idles, yet lets the
// next run fill it as fast as the first. For that it keeps a book of the
// blocks placed and freed among the pages a give-back withdrew (their
// sizes, as the C library tells them), from the give-back until no page is
// left to offer anew; a test may watch every block. Without a book, freeing
// a block costs what the C library's free does and a count, and placing one
// a test more.
#include "heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#if __has_include(<linux/mman.h>)
#include <linux/mman.h>
#endif
#endif

namespace heap {

namespace {

// Single-threaded by design: the system does all its work on one thread.
std::uint64_t attemptCount = 0;
std::uint64_t failFrom = UINT64_MAX;  // attempts numbered at or above this fail
bool injecting = false;
std::int64_t live = 0;
BlockWatch* watch = nullptr;

bool refuse() {
    std::uint64_t n = attemptCount++;
    return injecting && n >= failFrom;
}

// Keeps the book (see updateBook).
void updateBook();

#if defined(__GLIBC__) && defined(__linux__) && defined(MADV_HUGEPAGE)
// Value buffers of a numerical program are large (a vector of a million
// reals is 8 MB) and come and go with nearly every statement of a loop. By
// default the C library maps such blocks fresh from the system and gives
// them back when they are freed, so that every statement pays for new pages
// again, which costs far more than the arithmetic on them. Blocks below
// 64 MB therefore come from the heap proper, and up to 256 MB of freed
// memory stays with the process for the next statement.
const bool largeBlocksStay = [] {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // The heap grows in steps of a huge page (see adviseGrownHeap).
    mallopt(M_TOP_PAD, 32 << 20);
    return true;
}();

constexpr std::uintptr_t hugePage = std::uintptr_t{2} << 20;

// The heap proper lies below the program break; the blocks the C library
// maps on their own lie far above it and leave whole when they are freed.
// Everything offered to the huge pages below the break lies between
// advisedLow and the break, and the offer ends with the next give-back.
std::uintptr_t advisedLow = UINTPTR_MAX;
std::uintptr_t advisedTo = 0;

// The break, read without a system call, rounded up to a page.
std::uintptr_t breakNow() {
    constexpr std::uintptr_t page = 4096;
    return (reinterpret_cast<std::uintptr_t>(sbrk(0)) + page - 1) & ~(page - 1);
}

void offerHugePages(std::uintptr_t from, std::uintptr_t to) {
    if (to <= from) return;
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    if (from < breakNow() && from < advisedLow) advisedLow = from;
}

// The first writes into a fresh block fault its pages in one by one, and
// for a vector of a million reals those faults cost more than the loop that
// fills it. The whole huge pages inside a large block are therefore offered
// to the system's transparent huge pages (which this system grants only to
// ranges that ask), so that 4 faults stand for 2048. Advice only: a block
// without them is the same block. A block that grew where it lies has had
// its first `offered` bytes offered already; only the huge pages that reach
// past them are offered now, so a block is advised once, not at every
// growth.
void adviseHugePages(void* p, std::size_t bytes, std::size_t offered = 0) {
    if (bytes < 2 * hugePage) return;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    std::uintptr_t from = (start + hugePage - 1) & ~(hugePage - 1);
    if (offered >= 2 * hugePage) from = std::max(from, (start + offered) & ~(hugePage - 1));
    offerHugePages(from, (start + bytes) & ~(hugePage - 1));
}

// The heap proper grows at the program break. What it gains is offered to
// the transparent huge pages as large blocks are, so that a run that fills
// it with small records (a deep recursion takes a frame and a few records a
// level) faults it in 2 MB at a time rather than 4 KB. The advice is given
// once per growth.
void adviseGrownHeap() {
    const std::uintptr_t now = breakNow();
    if (now <= advisedTo) return;
    if (advisedTo != 0) offerHugePages(advisedTo, now);
    advisedTo = now;
}

// The whole huge pages of the heap proper that the last give-back withdrew
// the offer from, which of them a later run has had offered anew (one bit
// each) and how many have not been (see placedAmongWithdrawn).
struct Withdrawn {
    std::uintptr_t low = 0, high = 0;
    std::uint64_t* renewed = nullptr;
    std::size_t notRenewed = 0;
    // The bytes of the blocks placed among them since the give-back and not
    // freed since: what lies there now, not how much came and went.
    std::size_t placed = 0;
};
Withdrawn withdrawn;

bool amongWithdrawn(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) - withdrawn.low < withdrawn.high - withdrawn.low;
}

// Whether pages withdrawn by a give-back wait to be offered anew, which the
// book is kept for.
bool withdrawnWaiting() { return withdrawn.renewed != nullptr; }

void forgetWithdrawn() {
    std::free(withdrawn.renewed);
    withdrawn = Withdrawn{};
}

// Gathers the small pages of a range into huge ones at once (since Linux
// 6.1; an older kernel refuses it and the range stays as it is). The C
// library's headers may not name it yet where the kernel's do.
#if defined(MADV_COLLAPSE)
constexpr int madviseCollapse = MADV_COLLAPSE;
#else
constexpr int madviseCollapse = 25;
#endif

// A give-back leaves the few records still in use scattered over the heap
// proper, and the system's huge-page scanner fills the 2 MB around each of
// them again wherever the huge pages were asked for: what was given back
// would come back within minutes of idling. So the give-back withdraws the
// offer from the whole heap proper below the break (what faulted in as huge
// pages stays so); what the heap gains afterwards is offered anew, and so
// are the withdrawn pages a later run fills again (placedAmongWithdrawn).
void giveBackPages() {
    malloc_trim(0);
    const std::uintptr_t now = breakNow();
    forgetWithdrawn();
    if (advisedLow < now) {
        madvise(reinterpret_cast<void*>(advisedLow), now - advisedLow, MADV_NOHUGEPAGE);
        const std::uintptr_t low = (advisedLow + hugePage - 1) & ~(hugePage - 1), high = now & ~(hugePage - 1);
        const std::size_t pages = high > low ? (high - low) / hugePage : 0;
        withdrawn.renewed = pages ? static_cast<std::uint64_t*>(std::calloc((pages + 63) / 64, 8)) : nullptr;
        if (withdrawn.renewed) {
            withdrawn.low = low;
            withdrawn.high = high;
            withdrawn.notRenewed = pages;
        }
    }
    advisedLow = UINTPTR_MAX;
    advisedTo = now;
    updateBook();
}

// The withdrawn huge page holding `at` (when it is one) offered anew, and
// the small pages already in it (the records kept over the give-back, the
// heads the C library wrote) gathered into a huge page. The gathering is
// done in the allocation that brings it about, and stalls it: about 1.5 ms
// of processor time for each huge page (and several times that in wall
// time on a busy machine, where the kernel waits for every processor), in
// place of the some 500 small faults that refilling the page would take
// without it, and of the slower accesses through small pages after them.
void renewHugePage(std::uintptr_t at) {
    if (at - withdrawn.low >= withdrawn.high - withdrawn.low) return;
    const std::size_t k = (at - withdrawn.low) / hugePage;
    std::uint64_t& word = withdrawn.renewed[k / 64];
    const std::uint64_t bit = std::uint64_t{1} << (k % 64);
    if (word & bit) return;
    word |= bit;
    --withdrawn.notRenewed;
    const std::uintptr_t from = withdrawn.low + k * hugePage;
    offerHugePages(from, from + hugePage);
    madvise(reinterpret_cast<void*>(from), hugePage, madviseCollapse);
}

// A run that fills the heap again after a give-back gets its blocks among
// the withdrawn pages, and without the offer it would fault them in 4 KB at
// a time, twice as slow as the run before it. Idling, the windows place and
// free a few blocks there, again and again, which must not bring 2 MB back
// each however often they come and go; a run keeps far more there at once.
// So once the blocks lying among the withdrawn pages, placed since the
// give-back and not freed, pass `refillAfter`, each withdrawn huge page a
// block lies in is offered anew as the block is placed (a larger block's
// inner huge pages are offered as any large block's are). A freed block
// kept over the give-back takes the count down to none at most. Once every
// withdrawn page is offered anew, nothing is left to count for, and the
// book ends.
void placedAmongWithdrawn(void* p) {
    if (!amongWithdrawn(p)) return;
    constexpr std::size_t refillAfter = 2 * hugePage;
    const std::size_t bytes = malloc_usable_size(p);
    withdrawn.placed += bytes;
    if (withdrawn.placed < refillAfter) return;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    renewHugePage(at);
    if (bytes > 1) renewHugePage(at + bytes - 1);
    if (withdrawn.notRenewed == 0) {
        forgetWithdrawn();
        updateBook();
    }
}

void freeingAmongWithdrawn(void* p) {
    if (amongWithdrawn(p)) withdrawn.placed -= std::min(withdrawn.placed, malloc_usable_size(p));
}
#else
// The C library's heap as it comes: nothing offered, nothing withdrawn.
void adviseHugePages(void*, std::size_t, std::size_t = 0) {}
void adviseGrownHeap() {}
void giveBackPages() {}
bool withdrawnWaiting() { return false; }
void placedAmongWithdrawn(void*) {}
void freeingAmongWithdrawn(void*) {}
#endif

// The book of blocks is kept while pages withdrawn by a give-back wait to
// be offered anew, or while a test watches the blocks. Placing a block
// then tells the book, and freeing one goes through freeKeepingBook: the
// C library's free is called through `release`, so that without a book
// freeing a block tests nothing.
bool keepingBook = false;

void notePlaced(void* p) {
    if (watch) watch->placed(p);
    placedAmongWithdrawn(p);
}

void noteFreeing(void* p) {
    if (watch) watch->freeing(p);
    freeingAmongWithdrawn(p);
}

void freeKeepingBook(void* p) {
    if (p) noteFreeing(p);
    std::free(p);
}

void (*release)(void*) = std::free;

void updateBook() {
    keepingBook = watch || withdrawnWaiting();
    release = keepingBook ? freeKeepingBook : std::free;
}
}  // namespace

void* alloc(std::size_t bytes, bool zeroFill) {
    if (refuse()) return nullptr;
    // A zero-byte request still yields a distinct block, as the heap did.
    std::size_t n = bytes ? bytes : 1;
    void* p = zeroFill ? std::calloc(1, n) : std::malloc(n);
    if (p) {
        ++live;
        adviseHugePages(p, n);
        adviseGrownHeap();
        if (keepingBook) notePlaced(p);
    }
    return p;
}

void* resize(void* p, std::size_t oldBytes, std::size_t newBytes, bool zeroFillAdded) {
    if (!p) return alloc(newBytes, zeroFillAdded);
    if (refuse()) return nullptr;
    // Booked as freed and placed again; should the C library refuse, the
    // block it keeps stays off the book, which only ever counts too little.
    if (keepingBook) noteFreeing(p);
    void* q = std::realloc(p, newBytes ? newBytes : 1);
    if (!q) return nullptr;
    adviseHugePages(q, newBytes, q == p ? oldBytes : 0);
    adviseGrownHeap();
    if (keepingBook) notePlaced(q);
    if (zeroFillAdded && newBytes > oldBytes)
        std::memset(static_cast<char*>(q) + oldBytes, 0, newBytes - oldBytes);
    return q;
}

void free(void* p) {
    if (p) --live;
    release(p);
}

void giveBack() { giveBackPages(); }

void watchBlocks(BlockWatch* w) {
    watch = w;
    updateBook();
}

bool keepsBook() { return keepingBook; }

void failAfter(std::uint64_t n) {
    injecting = true;
    failFrom = attemptCount + n;
}

void clearFailure() {
    injecting = false;
    failFrom = UINT64_MAX;
}

std::uint64_t attempts() { return attemptCount; }
void resetCounters() { attemptCount = 0; }
std::int64_t liveBlocks() { return live; }

}  // namespace heap
