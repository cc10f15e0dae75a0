#pragma once
#include <cstdint>

#include "runtime/short_string.h"
#include "tui/list/block_list.h"

namespace tui {

// A BlockList of text lines: each block holds exactly a line's characters, with no length and
// no terminator, and an empty line has no block at all, so that large documents fit.
class StringList : public BlockList {
  public:
    // By character code; a proper prefix is the smaller text.
    bool compareNodes(const ListNode* a, const ListNode* b, bool ascending) const override;
    // Characters first to last (1-based, at most 255); see nodeText in the source for the
    // rules on columns out of range.
    rt::ShortString nodeText(const ListNode* node, int32_t first, int32_t last) const override;

    uint8_t addLine(const rt::ShortString& text) { return addBlock(text.data(), text.length()); }
};

}  // namespace tui
