#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

// A pseudo terminal: the host gets the terminal side, the test plays the terminal emulator.
class Pty {
  public:
    Pty(int columns, int rows) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master_);
        unlockpt(master_);
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        resize(columns, rows);
    }
    ~Pty() {
        close(slave_);
        close(master_);
    }
    int terminalFd() const { return slave_; }

    // The terminal's size in cells, and in pixels where the terminal tells it (0: it does not).
    void resize(int columns, int rows, int pixelWidth = 0, int pixelHeight = 0) {
        struct winsize ws {};
        ws.ws_col = static_cast<unsigned short>(columns);
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_xpixel = static_cast<unsigned short>(pixelWidth);
        ws.ws_ypixel = static_cast<unsigned short>(pixelHeight);
        ioctl(master_, TIOCSWINSZ, &ws);
    }
    void type(const std::string& bytes) { (void)!write(master_, bytes.data(), bytes.size()); }
    // What the host wrote, once it has been quiet for a moment.
    std::string output() {
        std::string out;
        char buffer[4096];
        struct pollfd pfd {
            master_, POLLIN, 0
        };
        while (poll(&pfd, 1, 50) > 0) {
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }
    int masterFd() const { return master_; }
    struct termios modes() const {
        struct termios t {};
        tcgetattr(slave_, &t);
        return t;
    }

  private:
    int master_ = -1, slave_ = -1;
};

// Reads what the host writes into a pty as fast as a terminal would, on a thread of its own,
// for output larger than the pty holds (a picture's image).
class PtyReader {
  public:
    explicit PtyReader(const Pty& pty) : fd_(pty.masterFd()), thread_([this] { run(); }) {}
    ~PtyReader() {
        stop_ = true;
        thread_.join();
    }
    PtyReader(const PtyReader&) = delete;
    PtyReader& operator=(const PtyReader&) = delete;

    // A terminal that takes nothing meanwhile.
    void pause(bool paused) { paused_ = paused; }

    // What came since the last call.
    std::string take() {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::string out;
        out.swap(read_);
        return out;
    }

  private:
    void run() {
        char buffer[65536];
        while (!stop_) {
            if (paused_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            struct pollfd pfd {
                fd_, POLLIN, 0
            };
            if (poll(&pfd, 1, 10) <= 0)
                continue;
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            const std::lock_guard<std::mutex> lock(mutex_);
            read_.append(buffer, static_cast<size_t>(n));
        }
    }

    int fd_;
    std::atomic<bool> stop_{false}, paused_{false};
    std::mutex mutex_;
    std::string read_;
    std::thread thread_;
};

}  // namespace testing_support
