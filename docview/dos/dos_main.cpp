// docview's start on a real PC, once start.S has set up the segments.
#include "docview/dos/dos_start.h"
#include "runtime/system.h"
#include "viewer/docview.h"

void dosMain() {
    rt::takeConventionalMemory();
    viewer::runDocview();
    rt::halt(0);
}
