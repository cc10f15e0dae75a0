#pragma once
#include <cstdint>

#include "tui/list/list_browser.h"
#include "tui/list/string_list.h"

namespace tui {

// A list browser over a StringList, which it reads and never changes or frees.
class StringListBrowser : public ListBrowser {
  public:
    // ListBrowser's init; no list yet.
    void init();

    // The list to show, with its line count and widest line.
    void assignList(StringList& lines);

    // Lines outside 1 to the list's count are empty. Each line found becomes the list's
    // current node, so the next, nearby line is one step away.
    rt::ShortString lineText(int32_t index, int32_t first, int32_t last) override;

  private:
    StringList* list;
};

}  // namespace tui
