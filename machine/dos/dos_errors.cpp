#include "machine/dos/dos_errors.h"

#include <cerrno>

namespace machine {

uint16_t errnoToDos(int e, uint16_t ioFault) {
    switch (e) {
        case ENOENT:
            return fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return pathNotFound;
        case EMFILE:
        case ENFILE:
            return tooManyOpenFiles;
        case EBADF:
            return invalidHandle;
        case EIO:
            return ioFault;
        default:
            return accessDenied;
    }
}

}  // namespace machine
