#include "app/picture_program.h"

#include "picshow/image_layout.h"

namespace app {

std::string pictureProgramFault(std::span<const uint8_t> loadImage) {
    namespace layout = picshow::layout;
    if (loadImage.size() < layout::codeStart)
        return "its load image is too short for a picture program (" +
               std::to_string(loadImage.size()) + " bytes)";
    // E9h and the displacement from the jump's end to the display code.
    constexpr uint16_t displacement = layout::codeStart - 3;
    if (loadImage[0] != 0xE9 || loadImage[1] != (displacement & 0xFF) ||
        loadImage[2] != displacement >> 8)
        return "it is not a picture program (it does not start with the jump to the display "
               "code at 07A0h)";
    return {};
}

}  // namespace app
