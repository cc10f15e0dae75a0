#include "machine/video/adapter_ports.h"

#include <functional>

#include "machine/core/machine.h"
#include "machine/video/vga_dac.h"
#include "machine/video/video_adapter.h"

namespace machine {

namespace {

constexpr uint8_t openBus = 0xFF;

// An indexed register file behind an index port and a data port. `store`, when given, writes
// a register in the file's place.
template <size_t N>
void mapIndexed(Machine& m, uint16_t indexPort, uint8_t& index, std::array<uint8_t, N>& regs,
                bool readable, std::function<void(uint8_t, uint8_t)> store = {}) {
    m.mapPort(indexPort, {[&index] { return index; }, [&index](uint8_t v) { index = v; }});
    PortHandlers data;
    data.out = [&index, &regs, store = std::move(store)](uint8_t v) {
        if (index >= N)
            return;
        if (store)
            store(index, v);
        else
            regs[index] = v;
    };
    if (readable) {
        data.in = [&index, &regs] { return index < N ? regs[index] : openBus; };
    }
    m.mapPort(static_cast<uint16_t>(indexPort + 1), std::move(data));
}

// The CRT controller and the status port answer at 3B4h/3BAh or 3D4h/3DAh, whichever base
// the current mode selected; an EGA or VGA decodes both bases and ignores the other one.
void mapCrtc(VideoAdapter& a, uint16_t base) {
    Machine& m = a.machine();
    AdapterRegisters& r = a.registers();
    auto active = [&a, base] { return a.crtcBase() == base; };
    m.mapPort(base, {[&r, active] { return active() ? r.crtcIndex : openBus; },
                     [&r, active](uint8_t v) {
                         if (active())
                             r.crtcIndex = v;
                     }});
    m.mapPort(static_cast<uint16_t>(base + 1),
              {[&r, active] {
                   return active() && r.crtcIndex < r.crtc.size() ? r.crtc[r.crtcIndex] : openBus;
               },
               [&r, active](uint8_t v) {
                   if (active() && r.crtcIndex < r.crtc.size())
                       r.crtc[r.crtcIndex] = v;
               }});
    m.mapPort(static_cast<uint16_t>(base + 6),
              {[&a, active] { return active() ? a.readStatus() : openBus; }, {}});
}

// The 3C0h flip-flop takes an index, then data, then an index again.
void mapAttributeController(VideoAdapter& a) {
    Machine& m = a.machine();
    AdapterRegisters& r = a.registers();
    PortHandlers indexPort;
    indexPort.out = [&a, &r](uint8_t v) {
        if (r.attributeExpectsData) {
            a.setAttributeRegister(r.attributeIndex & 0x1F, v);
        } else {
            r.attributeIndex = v & 0x3F;
        }
        r.attributeExpectsData = !r.attributeExpectsData;
    };
    if (a.traits().vga)
        indexPort.in = [&r] { return r.attributeIndex; };
    m.mapPort(0x3C0, std::move(indexPort));
    if (a.traits().vga) {
        m.mapPort(0x3C1, {[&a, &r] { return a.attributeRegister(r.attributeIndex & 0x1F); }, {}});
    }
}

void mapDac(VideoAdapter& a) {
    Machine& m = a.machine();
    ColourRegisters& v = a.colours();
    m.mapPort(0x3C6, {[&v] { return v.pelMask; }, [&v](uint8_t x) { v.pelMask = x; }});
    m.mapPort(0x3C7, {[&v] { return dacState(v); }, [&v](uint8_t x) { dacSetReadIndex(v, x); }});
    m.mapPort(0x3C8,
              {[&v] { return v.dacWriteIndex; }, [&v](uint8_t x) { dacSetWriteIndex(v, x); }});
    m.mapPort(0x3C9, {[&v] { return dacReadData(v); }, [&v](uint8_t x) { dacWriteData(v, x); }});
}

void mapEgaVgaPorts(VideoAdapter& a) {
    Machine& m = a.machine();
    AdapterRegisters& r = a.registers();
    const bool readable = a.traits().vga;
    mapAttributeController(a);
    m.mapPort(0x3C2, {{}, [&r](uint8_t v) { r.miscOutput = v; }});
    if (readable)
        m.mapPort(0x3CC, {[&r] { return r.miscOutput; }, {}});
    // The planes read the map mask and the graphics controller at each load and store.
    mapIndexed(m, 0x3C4, r.sequencerIndex, r.sequencer, readable);
    mapIndexed(m, 0x3CE, r.graphicsIndex, r.graphics, readable);
    mapCrtc(a, 0x3B4);
    mapCrtc(a, 0x3D4);
}

void mapCgaStylePorts(VideoAdapter& a) {
    Machine& m = a.machine();
    AdapterRegisters& r = a.registers();
    const uint16_t base = a.traits().monoDisplay ? 0x3B4 : 0x3D4;
    if (!a.traits().attributeController)
        mapCrtc(a, base);
    m.mapPort(static_cast<uint16_t>(base + 4), {{}, [&a](uint8_t v) { a.writeModeControl(v); }});
    if (!a.traits().monoDisplay) {
        m.mapPort(0x3D9, {{}, [&r](uint8_t v) { r.colourSelect = v; }});
    }
    if (a.traits().hercules)
        m.mapPort(0x3BF, {{}, [&a](uint8_t v) { a.writeHerculesConfig(v); }});
}

}  // namespace

void mapAdapterPorts(VideoAdapter& a) {
    if (a.traits().attributeController)
        mapEgaVgaPorts(a);
    if (a.traits().cgaPorts)
        mapCgaStylePorts(a);
    if (a.traits().dac)
        mapDac(a);
}

}  // namespace machine
