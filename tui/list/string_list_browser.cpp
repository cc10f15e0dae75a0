#include "tui/list/string_list_browser.h"

namespace tui {

void StringListBrowser::init() {
    ListBrowser::init();
    list = nullptr;
}

void StringListBrowser::assignList(StringList& lines) {
    list = &lines;
    lineCount = lines.nodeCount();
    widestLine = lines.longestBlock();
    listAssigned = true;
}

rt::ShortString StringListBrowser::lineText(int32_t index, int32_t first, int32_t last) {
    if (list == nullptr)
        return {};
    ListNode* node = list->nodeAt(index);
    if (node != nullptr)
        list->setCurrent(node, index);
    return list->nodeText(node, first, last);
}

}  // namespace tui
