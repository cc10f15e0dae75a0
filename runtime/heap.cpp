#include "runtime/heap.h"

#include <cstddef>
#include <cstring>

#include "runtime/run_error.h"
#include "runtime/system.h"

#if defined(__SANITIZE_ADDRESS__)
#define CREW_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CREW_HEAP_ASAN 1
#endif
#endif

#ifdef CREW_HEAP_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace rt {

namespace {

// Every block is a multiple of the granularity, so a freed block always has room for the
// free-list record that is kept inside it.
constexpr uint32_t granularity = 8;

// Lives in the first eight bytes of each free block. Offsets from the heap's base keep the
// record at eight bytes; `none` ends the list.
struct FreeBlock {
    uint32_t next;
    uint32_t size;
};
static_assert(sizeof(FreeBlock) == granularity);

constexpr uint32_t none = 0xFFFFFFFF;

struct Heap {
    uint8_t* base = nullptr;
    uint32_t limit = 0;         // bytes reserved at base
    uint32_t top = 0;           // everything from here to limit is untouched and free
    uint32_t firstFree = none;  // free blocks below top, ascending by address
    // A free block at or before the place of the last release: releases in ascending order
    // (a list freed from its head) then find their place at once instead of walking the list.
    uint32_t hint = none;
    // Kept as the list changes, so the questions programs ask before each allocation (and
    // requests that only the top can meet) need no walk through the holes.
    uint32_t holeBytes = 0;
    uint32_t largestHole = 0;  // exact while largestKnown, else an upper bound
    bool largestKnown = true;
};

Heap heap;

// With the address sanitizer, free memory is poisoned so that a use after freeMem or past
// the end of a block shows at once; the free-list records are unpoisoned only while read.
void poison(uint32_t offset, uint32_t size) {
#ifdef CREW_HEAP_ASAN
    ASAN_POISON_MEMORY_REGION(heap.base + offset, size);
#else
    (void)offset, (void)size;
#endif
}

void unpoison(uint32_t offset, uint32_t size) {
#ifdef CREW_HEAP_ASAN
    ASAN_UNPOISON_MEMORY_REGION(heap.base + offset, size);
#else
    (void)offset, (void)size;
#endif
}

FreeBlock readBlock(uint32_t offset) {
    unpoison(offset, granularity);
    FreeBlock b;
    std::memcpy(&b, heap.base + offset, sizeof b);
    poison(offset, granularity);
    return b;
}

void writeBlock(uint32_t offset, FreeBlock b) {
    unpoison(offset, granularity);
    std::memcpy(heap.base + offset, &b, sizeof b);
    poison(offset, granularity);
}

void setNext(uint32_t previous, uint32_t next) {
    if (previous == none) {
        heap.firstFree = next;
        return;
    }
    FreeBlock p = readBlock(previous);
    p.next = next;
    writeBlock(previous, p);
}

// The size a request really takes; 0 when it can never fit.
uint32_t blockSize(uint32_t size) {
    const uint64_t rounded = (static_cast<uint64_t>(size) + granularity - 1) & ~uint64_t{7};
    if (rounded == 0)
        return granularity;  // a zero-byte request still gets its own address
    return rounded > 0xFFFFFFF8u ? 0 : static_cast<uint32_t>(rounded);
}

// The free block before `offset` in the list, or none when it is the first.
uint32_t predecessorOf(uint32_t offset) {
    uint32_t previous = none;
    uint32_t at = heap.firstFree;
    if (heap.hint != none && heap.hint < offset) {
        previous = heap.hint;
        at = readBlock(previous).next;
    }
    while (at != offset) {
        previous = at;
        at = readBlock(at).next;
    }
    return previous;
}

void holeAdded(uint32_t size) {
    if (size > heap.largestHole)
        heap.largestHole = size;
}

void holeShrunk(uint32_t oldSize) {
    if (oldSize == heap.largestHole)
        heap.largestKnown = false;
}

uint32_t largestHole() {
    if (!heap.largestKnown) {
        uint32_t largest = 0;
        for (uint32_t at = heap.firstFree; at != none;) {
            const FreeBlock b = readBlock(at);
            if (b.size > largest)
                largest = b.size;
            at = b.next;
        }
        heap.largestHole = largest;
        heap.largestKnown = true;
    }
    return heap.largestHole;
}

uint32_t takeFromFreeList(uint32_t size) {
    if (heap.largestKnown && heap.largestHole < size)
        return none;
    uint32_t previous = none;
    for (uint32_t at = heap.firstFree; at != none;) {
        const FreeBlock b = readBlock(at);
        if (b.size >= size) {
            if (b.size == size) {
                setNext(previous, b.next);
            } else {
                // The front is handed out; the rest stays where the block was in the list.
                writeBlock(at + size, FreeBlock{b.next, b.size - size});
                setNext(previous, at + size);
            }
            heap.hint = previous;
            heap.holeBytes -= size;
            holeShrunk(b.size);
            return at;
        }
        previous = at;
        at = b.next;
    }
    return none;
}

[[noreturn]] void invalidPointer(const void* caller) {
    runErrorAt(invalidPointerOperation, caller);
}

}  // namespace

void heapReset(uint32_t limit) {
    if (heap.base != nullptr) {
        unpoison(0, heap.limit);
        releaseHeap(heap.base, heap.limit);
    }
    heap = Heap{};
    limit &= ~(granularity - 1);
    if (limit == 0)
        return;
    uint8_t* p = reserveHeap(limit);
    if (p == nullptr)
        return;  // an empty heap: every request ends in error 203
    heap.base = p;
    heap.limit = limit;
    poison(0, limit);
}

void* getMem(uint32_t size) {
    const uint32_t need = blockSize(size);
    uint32_t at = need == 0 ? none : takeFromFreeList(need);
    if (at == none && need != 0 && heap.limit - heap.top >= need) {
        at = heap.top;
        heap.top += need;
    }
    if (at == none)
        runErrorAt(heapOverflow, __builtin_return_address(0));
    unpoison(at, size);
    return heap.base + at;
}

void freeMem(void* block, uint32_t size) {
    if (block == nullptr)
        return;
    const void* caller = __builtin_return_address(0);
    const uint32_t length = blockSize(size);
    const auto* p = static_cast<const uint8_t*>(block);
    // Giving back what the heap never handed out would corrupt it: refuse, as on DOS.
    if (heap.base == nullptr || p < heap.base || length == 0)
        invalidPointer(caller);
    const auto offset = static_cast<uint64_t>(p - heap.base);
    if (offset % granularity != 0 || offset + length > heap.top)
        invalidPointer(caller);
    const auto start = static_cast<uint32_t>(offset);

    // The free neighbours on both sides; a block that overlaps either was freed already.
    uint32_t previous = none;
    uint32_t next = heap.firstFree;
    if (heap.hint != none && heap.hint < start) {
        previous = heap.hint;
        next = readBlock(previous).next;
    }
    while (next != none && next < start) {
        previous = next;
        next = readBlock(next).next;
    }
    const FreeBlock before = previous == none ? FreeBlock{none, 0} : readBlock(previous);
    if (next != none && start + length > next)
        invalidPointer(caller);
    if (previous != none && previous + before.size > start)
        invalidPointer(caller);
    const bool joinsBefore = previous != none && previous + before.size == start;
    poison(start, length);

    // The last block goes back to the top, and with it a free block just below it, so the
    // list holds only the holes below the top.
    if (start + length == heap.top) {
        heap.top = start;
        if (joinsBefore) {
            const uint32_t beforePrevious = predecessorOf(previous);
            setNext(beforePrevious, none);
            heap.top = previous;
            heap.hint = beforePrevious;
            heap.holeBytes -= before.size;
            holeShrunk(before.size);
        }
        return;
    }

    FreeBlock freed{next, length};
    if (next != none && start + length == next) {
        const FreeBlock after = readBlock(next);
        freed = FreeBlock{after.next, length + after.size};
    }
    heap.holeBytes += length;
    if (joinsBefore) {
        writeBlock(previous, FreeBlock{freed.next, before.size + freed.size});
        heap.hint = previous;
        holeAdded(before.size + freed.size);
    } else {
        writeBlock(start, freed);
        setNext(previous, start);
        heap.hint = start;
        holeAdded(freed.size);
    }
}

uint32_t maxAvail() {
    const uint32_t top = heap.limit - heap.top;
    const uint32_t hole = largestHole();
    return hole > top ? hole : top;
}

uint32_t memAvail() {
    return heap.limit - heap.top + heap.holeBytes;
}

}  // namespace rt
