#include "tui/list/block_list.h"

#include <cstring>
#include <utility>

#include "runtime/heap.h"

namespace tui {

namespace {

uint32_t byteCount(int32_t size) {
    return static_cast<uint32_t>(size);
}

// A heap copy of the block, or none when the heap has no room for it. Testing first keeps a
// shortage from ending the program.
void* copyBlock(const void* data, int32_t size) {
    if (rt::maxAvail() < byteCount(size))
        return nullptr;
    void* block = rt::getMem(byteCount(size));
    std::memcpy(block, data, byteCount(size));
    return block;
}

}  // namespace

bool BlockList::compareNodes(const ListNode*, const ListNode*, bool) const {
    return false;
}

void BlockList::swapNodes(ListNode* a, ListNode* b) {
    // Exchanging the block references cannot fail, where copying the blocks across could lose
    // one of them when memory is short.
    if (a == nullptr || b == nullptr)
        return;
    std::swap(a->status, b->status);
    std::swap(a->dataSize, b->dataSize);
    void* data = a->data();
    a->setData(b->data());
    b->setData(data);
}

rt::ShortString BlockList::nodeText(const ListNode*, int32_t, int32_t) const {
    return {};
}

void BlockList::init() {
    head_ = tail_ = current_ = nullptr;
    nodeCount_ = currentIndex_ = longestBlock_ = 0;
}

uint8_t BlockList::addBlock(const void* data, int32_t size) {
    if (rt::maxAvail() < sizeof(ListNode))
        return noMemoryForNode;
    auto* node = rt::make<ListNode>();
    link(node);
    const uint8_t result = setNodeData(node, data, size);
    if (result == added && size > longestBlock_)
        longestBlock_ = size;
    return result;
}

// Puts the node after the current one and makes it current.
void BlockList::link(ListNode* node) {
    if (head_ == nullptr) {
        head_ = tail_ = node;
        currentIndex_ = 1;
    } else {
        ListNode* following = current_->next();
        node->setPrevious(current_);
        node->setNext(following);
        if (following != nullptr) {
            following->setPrevious(node);
        } else {
            tail_ = node;
        }
        current_->setNext(node);
        ++currentIndex_;
    }
    current_ = node;
    ++nodeCount_;
}

ListNode* BlockList::walk(ListNode* from, int32_t steps, bool forward) const {
    lastWalkSteps_ = steps;
    for (; steps > 0; --steps)
        from = forward ? from->next() : from->previous();
    return from;
}

ListNode* BlockList::nodeAt(int32_t index) const {
    lastWalkSteps_ = 0;
    if (index < 1 || index > nodeCount_)
        return nullptr;
    if (index == 1)
        return head_;
    if (index == nodeCount_)
        return tail_;
    if (index == currentIndex_)
        return current_;
    const int32_t fromCurrent =
        index > currentIndex_ ? index - currentIndex_ : currentIndex_ - index;
    const int32_t fromHead = index;
    const int32_t fromTail = nodeCount_ - index;
    // Strict comparisons: ties go to the tail, and between the cache and an end to the end.
    if (fromCurrent < fromHead) {
        if (fromCurrent < fromTail)
            return walk(current_, fromCurrent, currentIndex_ < index);
        return walk(tail_, fromTail, false);
    }
    if (fromHead < fromTail)
        return walk(head_, index - 1, true);
    return walk(tail_, fromTail, false);
}

void BlockList::setCurrent(ListNode* node, int32_t index) {
    current_ = node;
    currentIndex_ = index;
}

void BlockList::copyNodeData(const ListNode* node, void* destination) {
    if (node != nullptr && node->data() != nullptr)
        std::memcpy(destination, node->data(), byteCount(node->dataSize));
}

void BlockList::freeNodeData(ListNode* node) {
    if (node == nullptr)
        return;
    if (node->data() != nullptr && node->dataSize > 0)
        rt::freeMem(node->data(), byteCount(node->dataSize));
    node->setData(nullptr);
    node->dataSize = 0;
}

uint8_t BlockList::setNodeData(ListNode* node, const void* data, int32_t size) {
    if (node == nullptr)
        return noNode;
    freeNodeData(node);
    if (size <= 0)
        return added;
    void* block = copyBlock(data, size);
    if (block == nullptr)
        return noMemoryForData;
    node->setData(block);
    node->dataSize = size;
    return added;
}

void BlockList::clear() {
    ListNode* node = tail_;
    while (node != nullptr) {
        ListNode* previous = node->previous();
        freeNodeData(node);
        rt::dispose(node);
        node = previous;
    }
    head_ = tail_ = current_ = nullptr;
    nodeCount_ = currentIndex_ = 0;
}

}  // namespace tui
