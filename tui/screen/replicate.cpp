#include "tui/screen/replicate.h"

namespace tui {

rt::ShortString replicate(uint8_t count, char ch) {
    return rt::ShortString(count, ch);
}

}  // namespace tui
