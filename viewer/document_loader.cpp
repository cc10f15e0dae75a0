#include "viewer/document_loader.h"

#include <cstdint>

#include "runtime/dos.h"
#include "runtime/text_file.h"

namespace viewer {

bool fileExists(const rt::ShortString& name) {
    uint16_t attr = 0;
    if (rt::getFileAttr(name, attr) != 0)
        return false;
    return (attr & (rt::attrDirectory | rt::attrVolumeLabel)) == 0;
}

void loadDocument(const rt::ShortString& name, tui::StringList& list) {
    rt::TextFile file;
    file.assign(name);
    file.reset();
    list.init();
    uint8_t result = tui::BlockList::added;
    rt::ShortString line;
    while (!file.eof() && result == tui::BlockList::added) {
        file.readLn(line);
        result = list.addLine(line);
    }
    file.close();
}

}  // namespace viewer
