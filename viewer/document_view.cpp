#include "viewer/document_view.h"

namespace viewer {

void viewDocument(const rt::ShortString& name) {
    (void)name;
}

}  // namespace viewer
