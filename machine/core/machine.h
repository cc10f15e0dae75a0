#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cpu/registers.h"
#include "machine/core/address_space.h"
#include "machine/core/bios_data_area.h"
#include "machine/core/clock.h"
#include "machine/core/config.h"
#include "machine/core/front_panel.h"
#include "machine/core/host.h"
#include "machine/devices/keyboard.h"
#include "machine/drivers/mouse_driver.h"
#include "machine/video/video_state.h"

namespace machine {

using cpu::Registers;

class MappedText;
class Printer;
class VideoAdapter;

// DOS function 4Ch (or a run-time error) ends the program: this unwinds to Machine::run.
struct ProgramExit {
    int code;
};

// Handles one software interrupt; returns false to pass the call on to the handler that was
// installed before it (so a resident program can hook a BIOS service, as on the real machine).
using InterruptHandler = std::function<bool(Registers&)>;

// Code of the program that a vector points at: it handles the interrupt wholly.
using ProgramRoutine = std::function<void(Registers&)>;

struct PortHandlers {
    std::function<uint8_t()> in;
    std::function<void(uint8_t)> out;
};

// The linear address of segment:offset. Buffers that a program passes keep their offsets
// within 16 bits as they go on, so that they wrap inside their segment as on the CPU.
constexpr uint32_t linearAddress(uint16_t segment, uint16_t offset) {
    return (static_cast<uint32_t>(segment) << 4) + offset;
}

// A virtual PC: a 1 MiB real-mode address space, an I/O port bus, BIOS, DOS and the devices
// that its configuration names. No CPU: the program is native code that calls interrupt()
// and the port accessors, and reaches memory through peek and poke, or through at() where
// memory is plain bytes.
class Machine {
  public:
    static constexpr uint32_t memorySize = 0x110000;  // 1 MiB plus the wrap-around area

    // The host it lives in (a terminal, a test bench) outlives it.
    Machine(const MachineConfig& config, Host& host);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The machine the running program talks to; asking when there is none is a fault of the
    // program's host, reported at once.
    static Machine& current();
    static bool hasCurrent();

    const MachineConfig& config() const { return config_; }
    // Tells machines apart, also one built where an earlier one stood, so that state kept
    // for a machine (the run-time console's) can see that it belongs to another one.
    uint64_t serial() const { return serial_; }

    // Runs a program to its end and returns its exit code. Its printout ends with it.
    int run(const std::function<void()>& program);
    // Ends the running program (DOS 4Ch).
    [[noreturn]] void exitProgram(int code);

    // Memory. peek and poke are loads and stores on the bus: each region of the address space
    // answers as its kind does (absent memory reads FFh, the planes take a store at once).
    uint8_t peek8(uint32_t address) const { return memory_.load(address); }
    uint16_t peek16(uint32_t address) const;
    uint32_t peek32(uint32_t address) const;
    void poke8(uint32_t address, uint8_t v) { memory_.store(address, v); }
    void poke16(uint32_t address, uint16_t v);
    void poke32(uint32_t address, uint32_t v);
    // Makes a region of the address space answer as `kind`; the video room maps its range.
    void mapMemory(uint32_t start, uint32_t bytes, MemoryKind kind, BusDevice* device = nullptr) {
        memory_.map(start, bytes, kind, device);
    }
    MemoryKind memoryKind(uint32_t address) const { return memory_.kind(address); }
    // The program's pointer into memory that holds plain bytes (RAM, ROM, video memory of
    // bytes). Asking for one into absent memory or the planes' window is a fault of the
    // program, refused at once: stores through it would go unseen.
    uint8_t* at(uint16_t segment, uint16_t offset);
    // The bytes behind the bus, for the machine's own devices and the tests: ROM contents,
    // the display reading its memory. Not the program's way in.
    uint8_t* memory() { return memory_.bytes(); }
    uint8_t* linear(uint32_t address) { return memory_.bytes() + address; }
    // Converts a pointer into the address space back to segment:offset; false if it is not.
    bool toRealAddress(const void* p, uint16_t& segment, uint16_t& offset) const;

    // Interrupts.
    void interrupt(uint8_t vector, Registers& r);
    void hookInterrupt(uint8_t vector, InterruptHandler handler);
    // Sets the vector in the interrupt table (what a program sees at 0000:vector*4).
    void setVector(uint8_t vector, uint16_t segment, uint16_t offset);
    // The program's own code at segment:offset: a vector that points there (set through DOS
    // 25h, as programs install their handlers) sends its interrupts to this routine instead
    // of the machine's services; a vector put back sends them to the services again.
    void defineProgramRoutine(uint16_t segment, uint16_t offset, ProgramRoutine routine);

    // The CPU's interrupt flag as the program sets it (CLI, STI). Nothing interrupts a program
    // on this machine; the flag is kept so that what a program does with interrupts off can be
    // seen.
    void setInterruptFlag(bool enabled) { interruptsEnabled_ = enabled; }
    bool interruptFlag() const { return interruptsEnabled_; }

    // Ports.
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);
    void mapPort(uint16_t port, PortHandlers handlers);

    // Devices and state.
    Clock& clock() { return clock_; }
    Keyboard& keyboard() { return keyboard_; }
    VideoState& video() { return video_; }
    const VideoState& video() const { return video_; }
    // The display adapter, which the video room installs.
    VideoAdapter& videoAdapter() { return *videoAdapter_; }
    const VideoAdapter& videoAdapter() const { return *videoAdapter_; }
    void setVideoAdapter(VideoAdapter& adapter) { videoAdapter_ = &adapter; }
    MouseDriver* mouse() { return mouse_.get(); }
    void setMouseDriver(std::unique_ptr<MouseDriver> driver) { mouse_ = std::move(driver); }
    Printer& printer() { return *printer_; }  // on LPT1
    // The host file DOS shows under config().mappedName; none when there is no such name.
    MappedText* mappedText() { return mappedText_.get(); }
    Host& host() { return *host_; }
    // What hosts see of the machine.
    FrontPanel& panel() { return panel_; }
    // The running program's segment prefix, as DOS keeps it (function 62h reports it).
    uint16_t programPrefix() const { return programPrefix_; }
    void setProgramPrefix(uint16_t segment) { programPrefix_ = segment; }
    // The stack segment DOS gave the running program when it started it (SS at the entry).
    uint16_t programStackSegment() const { return programStackSegment_; }
    void setProgramStackSegment(uint16_t segment) { programStackSegment_ = segment; }

    // Keeps a device alive as long as the machine.
    template <class T>
    T& own(std::unique_ptr<T> device) {
        T& ref = *device;
        devices_.push_back(std::shared_ptr<void>(std::move(device)));
        return ref;
    }

    // Brings time-driven state up to date (tick count, midnight flag, retrace) and runs the
    // hooks that devices registered; called at every interrupt, port access and wait.
    void sync();
    void addSyncHook(std::function<void()> hook) { syncHooks_.push_back(std::move(hook)); }

    // Waits of the program, passed to the host.
    void delay(uint64_t us);
    void idle();
    void waitForKey();
    // How many waits the program has made; a device can tell from it whether the program
    // waited between two of its calls.
    uint64_t waitCount() const { return waits_; }

    // Host directory behind DOS's current directory.
    std::string hostPath(const std::string& dosName) const;

  private:
    void installBiosDataArea();
    void updateTicks();

    MachineConfig config_;
    uint64_t serial_;
    Host* host_;
    FrontPanel panel_{*this};
    AddressSpace memory_;
    Clock clock_;
    Keyboard keyboard_;
    VideoState video_;
    std::unique_ptr<MouseDriver> mouse_;
    std::unique_ptr<Printer> printer_;
    std::unique_ptr<MappedText> mappedText_;
    std::vector<std::vector<InterruptHandler>> interrupts_;
    std::vector<std::pair<uint32_t, ProgramRoutine>> programRoutines_;  // by far address
    std::vector<PortHandlers> ports_;
    std::vector<std::shared_ptr<void>> devices_;
    std::vector<std::function<void()>> syncHooks_;
    VideoAdapter* videoAdapter_ = nullptr;
    uint64_t midnightsSeen_ = 0;
    uint64_t waits_ = 0;
    bool interruptsEnabled_ = true;
    uint16_t programPrefix_ = 0;
    uint16_t programStackSegment_ = 0;
    bool inSync_ = false;
};

// Each device of the machine installs itself: interrupt handlers, ports, memory contents.
void installVideo(Machine& m);         // adapter ports, the option ROM's area, video memory
void installVideoBios(Machine& m);     // 10h and the power-on mode set
void installKeyboardBios(Machine& m);  // 16h
void installTimerBios(Machine& m);     // 1Ah
void installEquipment(Machine& m);     // 11h, 12h
void installDos(Machine& m);           // 21h: console, date and time, exit, files
void installMouseDriver(Machine& m);   // 33h
void installPrinter(Machine& m);       // 17h and LPT1
void installErrorPrompt(Machine& m);   // 24h: DOS's critical-error prompt
void installDesqview(Machine& m);      // DESQview, when configured

}  // namespace machine
