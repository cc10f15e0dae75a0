/*
 * Finds how many more descriptors can be opened by opening /dev/null up to the needed number of
 * times, counting the successes and closing them all before the answer is put into words.
 */
#include "app/descriptor_room.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace app {

std::string descriptorShortage(int needed) {
    std::vector<int> made;
    bool outOfDescriptors = false;
    for (int i = 0; i < needed; ++i) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // Only the limit counts: a system without /dev/null says nothing about it.
            outOfDescriptors = errno == EMFILE || errno == ENFILE;
            break;
        }
        made.push_back(fd);
    }
    const int room = static_cast<int>(made.size());
    for (const int fd : made)
        ::close(fd);
    // With 16 needed and 9 opened before EMFILE, the text says 9; a failure for another reason
    // gives the empty answer, like enough room.
    if (room >= needed || !outOfDescriptors)
        return {};
    std::string limit;
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
        limit = " (ulimit -n is " + std::to_string(r.rlim_cur) + ")";
    return "only " + std::to_string(room) + " more file descriptors can be opened" + limit +
           "; it needs " + std::to_string(needed);
}

}  // namespace app
