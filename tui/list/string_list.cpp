#include "tui/list/string_list.h"

namespace tui {

bool StringList::compareNodes(const ListNode* a, const ListNode* b, bool ascending) const {
    const rt::ShortString textA = nodeText(a, 1, 255);
    const rt::ShortString textB = nodeText(b, 1, 255);
    return ascending ? textA > textB : textB > textA;
}

rt::ShortString StringList::nodeText(const ListNode* node, int32_t first, int32_t last) const {
    if (first < 0)
        first = 0;
    if (last < 0)
        last = 0;
    if ((first == 0 && last == 0) || first > last) {
        first = 1;
        last = 255;
    }
    if (last - first > 254)
        last = first + 254;
    if (node == nullptr || node->data() == nullptr || node->dataSize == 0 || first > node->dataSize)
        return {};
    if (last > node->dataSize)
        last = node->dataSize;
    if (first == 0)
        first = 1;
    return rt::ShortString(static_cast<const char*>(node->data()) + (first - 1),
                           static_cast<size_t>(last - first + 1));
}

}  // namespace tui
