// Reads the 16 colour slots of the terminal it runs in and writes them to a file, one line a
// slot: "N rgb:RRRR/GGGG/BBBB" as the terminal answered, or "N -" where it did not (tmux
// answers only for slots a program set). The palette tests compare these lines before and
// after a run. The answers are read with a parser of their own, not the probe's.
//
// Usage: read_slots FILE
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

std::string ask() {
    // Each slot apart, each answer fenced by a cursor report, so that an answer without its
    // slot number still tells whose it is; the primary attributes end it.
    std::string q;
    for (int slot = 0; slot < 16; ++slot)
        q += "\x1b]4;" + std::to_string(slot) + ";?\x1b\\\x1b[6n";
    return q + "\x1b[c";
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "rgb:" and three groups of 1 to 4 hex digits, or nothing.
std::string colourIn(const std::string& body) {
    const size_t at = body.find("rgb:");
    if (at == std::string::npos)
        return {};
    const std::string c = body.substr(at);
    int groups = 0, digits = 0;
    for (size_t i = 4; i < c.size(); ++i) {
        if (isHex(c[i]) && digits < 4) {
            ++digits;
        } else if (c[i] == '/' && digits > 0 && groups < 2) {
            ++groups;
            digits = 0;
        } else {
            return {};
        }
    }
    return groups == 2 && digits > 0 ? c : std::string{};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_slots FILE\n");
        return 2;
    }
    struct termios saved {};
    if (tcgetattr(0, &saved) != 0) {
        std::fprintf(stderr, "read_slots: not a terminal\n");
        return 2;
    }
    struct termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
    const std::string q = ask();
    (void)!write(1, q.data(), q.size());

    std::string slots[16];
    std::string in;
    int fences = 0;
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!ended && std::chrono::steady_clock::now() < until) {
        struct pollfd pfd {
            0, POLLIN, 0
        };
        if (poll(&pfd, 1, 100) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = read(0, buffer, sizeof buffer);
        if (n <= 0)
            break;
        in.append(buffer, static_cast<size_t>(n));
        // Whole answers from the front; a part stays for the next read.
        for (;;) {
            const size_t e = in.find('\x1b');
            if (e == std::string::npos) {
                in.clear();
                break;
            }
            in.erase(0, e);
            if (in.size() < 2)
                break;
            if (in[1] == ']') {
                size_t end = in.find('\a');
                size_t st = in.find("\x1b\\", 1);
                if (end == std::string::npos && st == std::string::npos)
                    break;
                if (end == std::string::npos || (st != std::string::npos && st < end))
                    end = st;
                const std::string body = in.substr(2, end - 2);
                if (body.starts_with("4;") && fences < 16)
                    slots[fences] = colourIn(body);
                in.erase(0, end + (in[end] == '\a' ? 1 : 2));
            } else if (in[1] == '[') {
                size_t i = 2;
                while (i < in.size() && !(in[i] >= 0x40 && in[i] <= 0x7e))
                    ++i;
                if (i >= in.size())
                    break;
                if (in[i] == 'R')
                    ++fences;
                else if (in[i] == 'c')
                    ended = true;
                in.erase(0, i + 1);
            } else {
                in.erase(0, 1);
            }
        }
    }
    tcsetattr(0, TCSANOW, &saved);
    if (!ended) {
        std::fprintf(stderr, "read_slots: the terminal did not answer\n");
        return 1;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr)
        return 1;
    for (int slot = 0; slot < 16; ++slot)
        std::fprintf(out, "%d %s\n", slot, slots[slot].empty() ? "-" : slots[slot].c_str());
    std::fclose(out);
    return 0;
}
