// A fuzz target without libFuzzer: every input file of the folders (or the files) named on the
// command line, in name order, through LLVMFuzzerTestOneInput. make test builds each fuzzer's
// target with it and replays the fuzzer's corpus and the inputs of every fault it found, so
// that a fault once fixed stays fixed. A folder that does not exist holds no inputs (a fuzzer
// that never found a fault has no crashes folder); an empty run is a failure, since it would
// pass whatever the code did.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" [[gnu::weak]] int LLVMFuzzerInitialize(int* argc, char*** argv);

#if defined(__SANITIZE_ADDRESS__)
#define CREW_REPLAY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CREW_REPLAY_ASAN 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

// libFuzzer fails an input that makes the target ask for memory far out of proportion to it
// (run.sh sets the limit); the replay does the same by running in 1 GiB of address space. Not
// under the address sanitizer, which reserves far more address space than it uses.
void limitMemory() {
#ifndef CREW_REPLAY_ASAN
    constexpr rlim_t limit = rlim_t{1} << 30;
    const rlimit l{limit, limit};
    setrlimit(RLIMIT_AS, &l);
#endif
}

// The input being run, for the report when a target aborts or crashes on it.
char currentInput[4096] = "";

void reportInput(int signal) {
    constexpr char what[] = "replay: the target failed on ";
    (void)!write(STDERR_FILENO, what, sizeof what - 1);
    (void)!write(STDERR_FILENO, currentInput, std::strlen(currentInput));
    (void)!write(STDERR_FILENO, "\n", 1);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

std::vector<fs::path> inputsOf(const fs::path& place) {
    std::vector<fs::path> inputs;
    std::error_code error;
    if (fs::is_regular_file(place, error)) {
        inputs.push_back(place);
    } else if (fs::is_directory(place, error)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(place)) {
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                inputs.push_back(entry.path());
        }
        std::sort(inputs.begin(), inputs.end());
    }
    return inputs;
}

std::vector<uint8_t> bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    limitMemory();
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    for (int s : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        signal(s, reportInput);
    size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        for (const fs::path& input : inputsOf(argv[i])) {
            std::snprintf(currentInput, sizeof currentInput, "%s", input.c_str());
            const std::vector<uint8_t> bytes = bytesOf(input);
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++count;
        }
    }
    std::printf("replay: %zu inputs\n", count);
    if (count == 0) {
        std::fprintf(stderr, "replay: no inputs found\n");
        return 1;
    }
    return 0;
}
