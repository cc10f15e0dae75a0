#pragma once
#include <cstdint>
#include <new>

namespace rt {

// The program's heap. Blocks carry no header: the caller gives the size back on release,
// so a block costs exactly its size rounded up to the heap's granularity.

// Starts an empty heap of `limit` bytes (the program start does this with the machine's
// memory limit).
void heapReset(uint32_t limit);
// A block of `size` bytes (size > 0). When no free block is large enough the program ends
// with run-time error 203; callers that can cope test maxAvail() first.
void* getMem(uint32_t size);
// Gives back a block that getMem returned, with the same size.
void freeMem(void* block, uint32_t size);
// The largest block getMem can give now.
uint32_t maxAvail();
// All free bytes, in however many blocks.
uint32_t memAvail();

// An object made in a block of the heap; like getMem, the program ends when there is no room.
// Give it back with dispose and the same type.
template <class T>
T* make() {
    return new (getMem(sizeof(T))) T;
}

template <class T>
void dispose(T* object) {
    // The object is of exactly this type, as it was made: its own destructor, called directly.
    object->T::~T();
    freeMem(object, sizeof(T));
}

}  // namespace rt
