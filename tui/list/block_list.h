#pragma once
#include <cstdint>

#include "runtime/short_string.h"
#include "tui/list/list_node.h"

namespace tui {

// A doubly linked list of opaque data blocks. It remembers the node last added or set with
// setCurrent, so that walks by index start from whichever of the first node, the last node and
// that position is nearest.
class BlockList {
  public:
    // Results of addBlock and setNodeData.
    enum Result : uint8_t { added = 0, noMemoryForNode = 1, noMemoryForData = 2, noNode = 3 };

    // Derived lists keep these three in this slot order.
    // Whether A sorts after B (ascending) or before it (descending). Opaque blocks have no order.
    virtual bool compareNodes(const ListNode* a, const ListNode* b, bool ascending) const;
    // Exchanges the data blocks and status bytes of two nodes; the links stay.
    virtual void swapNodes(ListNode* a, ListNode* b);
    // The node's data as text between two 1-based columns. Opaque blocks have none.
    virtual rt::ShortString nodeText(const ListNode* node, int32_t first, int32_t last) const;

    virtual ~BlockList() = default;

    // An empty list. Forgets any nodes it had without freeing them; use clear() for that.
    void init();
    // clear(). The list object itself belongs to its owner.
    void done() { clear(); }

    // Adds a copy of the block after the current node and makes the new node current. When
    // memory runs short the list is left unchanged (noMemoryForNode) or the node is added
    // without data (noMemoryForData); the program never ends for want of memory here.
    uint8_t addBlock(const void* data, int32_t size);

    // The node with a 1-based index, or none. Does not move the current node.
    ListNode* nodeAt(int32_t index) const;
    // How many links the last nodeAt followed: what a lookup cost.
    int32_t lastWalkSteps() const { return lastWalkSteps_; }
    // The caller guarantees that node has that index.
    void setCurrent(ListNode* node, int32_t index);

    int32_t nodeCount() const { return nodeCount_; }
    // The longest block addBlock was given since init; clear() keeps it.
    int32_t longestBlock() const { return longestBlock_; }

    // The node operations accept no node too: neighbours and sizes of none are none and 0.
    static ListNode* nodeNext(const ListNode* node) { return node ? node->next() : nullptr; }
    static ListNode* nodePrevious(const ListNode* node) {
        return node ? node->previous() : nullptr;
    }
    static uint8_t nodeStatus(const ListNode* node) { return node ? node->status : 0; }
    static void setNodeStatus(ListNode* node, uint8_t status) {
        if (node)
            node->status = status;
    }
    static int32_t nodeDataSize(const ListNode* node) { return node ? node->dataSize : 0; }
    // Copies the whole block to destination; nothing when the node has none.
    static void copyNodeData(const ListNode* node, void* destination);
    static void freeNodeData(ListNode* node);
    // Replaces the node's data with a copy of the block. noNode for no node; noMemoryForData
    // leaves the node without data.
    static uint8_t setNodeData(ListNode* node, const void* data, int32_t size);

    // Frees every node and block.
    void clear();

  protected:
    ListNode* head_ = nullptr;
    ListNode* tail_ = nullptr;
    ListNode* current_ = nullptr;
    int32_t nodeCount_ = 0;
    int32_t currentIndex_ = 0;
    int32_t longestBlock_ = 0;

  private:
    mutable int32_t lastWalkSteps_ = 0;
    void link(ListNode* node);
    ListNode* walk(ListNode* from, int32_t steps, bool forward) const;
};

}  // namespace tui
