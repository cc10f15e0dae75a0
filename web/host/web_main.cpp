// docview and picshow on the virtual PC in a web page: the functions page.js calls. A program
// runs until it ends (its waits give the browser its turns); the page's events reach it through
// the browser host meanwhile.
#include <emscripten.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "app/picture_program.h"
#include "frontend/pc_keys.h"
#include "machine/core/config.h"
#include "machine/core/machine.h"
#include "machine/dos/dos_prompt.h"
#include "machine/dos/program_loader.h"
#include "machine/video/adapter.h"
#include "picshow/display.h"
#include "picshow_program.h"
#include "viewer/docview.h"
#include "web/host/browser_host.h"

namespace {

// The page's folders in the module's file system: docview's current directory (the shipped
// document in it), where a dropped file goes, and where the printout goes.
constexpr const char* documentFolder = "/doc";
constexpr const char* printout = "/print/LPT1.PRN";

webhost::BrowserHost host;
std::string lastFault;

// The PC docview was made for, as its terminal host builds it: VGA colour, text mode 3 with 25
// rows, a three-button mouse, the real clock (the browser's local time).
machine::MachineConfig docviewPc(const std::string& file, machine::Adapter adapter) {
    machine::MachineConfig pc;
    pc.adapter = adapter;
    pc.startMode = machine::isMonochrome(adapter) ? 7 : 3;
    pc.mouse = machine::MouseKind::ThreeButtons;
    pc.printer.target = printout;
    pc.currentDirectory = documentFolder;
    if (!file.empty()) {
        pc.mappedName = "CREWMRPH.DOC";
        pc.mappedFile = file;
    }
    return pc;
}

int runDocview(const std::string& file, machine::Adapter adapter) {
    machine::Machine pc(docviewPc(file, adapter), host);
    machine::showCommandLine(pc, "docview");
    return pc.run([] { viewer::runDocview(); });
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int runPicshow(const std::string& file, machine::Adapter adapter) {
    std::vector<uint8_t> bytes;
    std::span<const uint8_t> program(picshow::shippedProgram, picshow::shippedProgramSize);
    if (!file.empty()) {
        bytes = readFile(file);
        program = bytes;
        const auto image = machine::loadImageOf(program);
        if (!image) {
            lastFault = image.error().reason;
            return -1;
        }
        if (const auto runnable = app::checkPictureProgram(*image); !runnable) {
            lastFault = runnable.error().reason;
            return -1;
        }
    }
    machine::MachineConfig config;
    config.adapter = adapter;
    config.startMode = machine::isMonochrome(adapter) ? 7 : 3;
    machine::Machine pc(config, host);
    machine::showCommandLine(pc, "picshow");
    const auto loaded = machine::loadExecutable(pc, program);
    if (!loaded) {
        lastFault = loaded.error().reason;
        return -1;
    }
    return pc.run([] { picshow::showPicture(); });
}

// The display adapters by the names the page's address gives; VGA where it names none of them.
machine::Adapter adapterNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, machine::Adapter> adapters[] = {
        {"vga", machine::Adapter::VgaColour},     {"mcga", machine::Adapter::Mcga},
        {"ega", machine::Adapter::EgaColour},     {"cga", machine::Adapter::Cga},
        {"hercules", machine::Adapter::Hercules}, {"mda", machine::Adapter::Mda}};
    for (const auto& [n, adapter] : adapters) {
        if (n == name)
            return adapter;
    }
    return machine::Adapter::VgaColour;
}

// A key of the page's keyboard by its name (KeyboardEvent.key) as the PC's BIOS gives it.
std::optional<machine::KeyStroke> pcKey(std::string_view name, uint8_t flags) {
    using frontend::CursorKey;
    struct Named {
        std::string_view name;
        CursorKey key;
    };
    static constexpr Named cursorKeys[] = {
        {"Home", CursorKey::Home},        {"ArrowUp", CursorKey::Up},
        {"PageUp", CursorKey::PgUp},      {"ArrowLeft", CursorKey::Left},
        {"ArrowRight", CursorKey::Right}, {"End", CursorKey::End},
        {"ArrowDown", CursorKey::Down},   {"PageDown", CursorKey::PgDn},
        {"Insert", CursorKey::Ins},       {"Delete", CursorKey::Del},
    };
    for (const Named& n : cursorKeys) {
        if (n.name == name)
            return frontend::cursorKey(n.key, flags);
    }
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        const int number = std::stoi(std::string(name.substr(1)));
        if (number >= 1 && number <= 12)
            return frontend::functionKey(number, flags);
    }
    static constexpr std::pair<std::string_view, uint8_t> editing[] = {
        {"Enter", 13}, {"Tab", 9}, {"Backspace", 8}, {"Escape", 27}};
    for (const auto& [n, code] : editing) {
        if (n == name)
            return frontend::editingKey(code, flags);
    }
    if (name.size() == 1) {
        const auto ch = static_cast<uint8_t>(name[0]);
        if ((flags & machine::ctrlFlag) != 0)
            return frontend::ctrlKey(ch);
        if ((flags & machine::altFlag) != 0)
            return frontend::altKey(ch);
        return frontend::typedKey(ch);
    }
    return std::nullopt;
}

}  // namespace

extern "C" {

// Runs docview (program 0) or picshow (1), on `file` where one is given, on the display adapter
// named; gives the exit code, or -1 when a picture program was refused (web_fault says why).
EMSCRIPTEN_KEEPALIVE int web_run(int program, const char* file, const char* adapterName) {
    lastFault.clear();
    const machine::Adapter adapter = adapterNamed(adapterName);
    try {
        return program == 0 ? runDocview(file, adapter) : runPicshow(file, adapter);
    } catch (const std::exception& e) {
        lastFault = e.what();
    } catch (const machine::InputEnded& e) {
        lastFault = e.what;
    }
    return -1;
}

EMSCRIPTEN_KEEPALIVE const char* web_fault() {
    return lastFault.c_str();
}

// Where the page writes a key's name (KeyboardEvent.key, UTF-8) before web_key: called while the
// program waits, the page reaches the module without the run-time's string passing, which
// would take its stack.
char keyName[32];
EMSCRIPTEN_KEEPALIVE char* web_key_name() {
    return keyName;
}

// The key named in web_key_name; false where the PC has no such key (the page leaves it to the
// browser).
EMSCRIPTEN_KEEPALIVE int web_key(int shift, int alt, int ctrl) {
    keyName[sizeof keyName - 1] = 0;
    const uint8_t flags = frontend::modifierFlags(shift != 0, alt != 0, ctrl != 0);
    const std::optional<machine::KeyStroke> key = pcKey(keyName, flags);
    if (!key)
        return 0;
    host.typed(*key);
    return 1;
}

// The pointer over a text cell (0-based), with the buttons held (bit 0 left, 1 right, 2 middle).
EMSCRIPTEN_KEEPALIVE void web_mouse(int column, int row, int buttons) {
    host.pointer(
        {static_cast<uint8_t>(column), static_cast<uint8_t>(row), static_cast<uint8_t>(buttons)});
}

// A step of the wheel, which the PC mouse lacks: three lines up (negative) or down, as keys.
EMSCRIPTEN_KEEPALIVE void web_wheel(int steps) {
    const frontend::CursorKey key = steps < 0 ? frontend::CursorKey::Up : frontend::CursorKey::Down;
    for (int i = 0; i < 3 * (steps < 0 ? -steps : steps); ++i)
        host.typed(frontend::cursorKey(key, 0));
}

EMSCRIPTEN_KEEPALIVE double web_frames() {
    return static_cast<double>(host.framesShown());
}

}  // extern "C"
