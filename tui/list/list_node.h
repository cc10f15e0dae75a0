#pragma once
#include <cstdint>

namespace tui {

// One entry of a BlockList. Nodes and their data blocks live on the run-time heap and belong
// to the list.
//
// The three references are kept in 32 bits each, as far pointers were on the real machine, so
// that a node costs 24 heap bytes instead of 32: with a million lines that is the difference
// between a document that fits and one that does not. Each holds the distance from the node
// to the block it names in units of 4 bytes (the heap gives every block an address fit for
// any object, and all its blocks lie in one area of less than 4 GiB, so the distance always
// fits); 0 is none, as no block can be the node itself.
class ListNode {
  public:
    ListNode() = default;

    ListNode* next() const { return resolve<ListNode>(next_); }
    ListNode* previous() const { return resolve<ListNode>(previous_); }
    // None when the node has no data.
    void* data() const { return resolve<void>(data_); }
    void setNext(const ListNode* node) { next_ = distanceTo(node); }
    void setPrevious(const ListNode* node) { previous_ = distanceTo(node); }
    void setData(const void* block) { data_ = distanceTo(block); }

  private:
    static constexpr intptr_t unit = 4;

    int32_t distanceTo(const void* block) const {
        if (block == nullptr)
            return 0;
        return static_cast<int32_t>((reinterpret_cast<intptr_t>(block) - self()) / unit);
    }
    template <class T>
    T* resolve(int32_t distance) const {
        if (distance == 0)
            return nullptr;
        return reinterpret_cast<T*>(self() + static_cast<intptr_t>(distance) * unit);
    }
    intptr_t self() const { return reinterpret_cast<intptr_t>(this); }

    // The fields, in this order: next, previous, data, dataSize, status.
    int32_t next_ = 0;
    int32_t previous_ = 0;
    int32_t data_ = 0;

  public:
    int32_t dataSize = 0;  // 0 when there is no block
    uint8_t status = 0;    // carried for the list's user; 0 when the node is made
};

}  // namespace tui
