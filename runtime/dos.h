#pragma once
#include <cstdint>

#include "runtime/short_string.h"

namespace rt {

// DOS file attribute bits.
enum FileAttr : uint16_t {
    attrReadOnly = 0x01,
    attrHidden = 0x02,
    attrSystem = 0x04,
    attrVolumeLabel = 0x08,
    attrDirectory = 0x10,
    attrArchive = 0x20,
};

// Asks DOS (21h AX=4300h) for a file's attributes. Gives the DOS error code, 0 on success.
uint16_t getFileAttr(const ShortString& name, uint16_t& attr);

// An interrupt vector through DOS (35h and 25h).
void getIntVec(uint8_t vector, uint16_t& segment, uint16_t& offset);
void setIntVec(uint8_t vector, uint16_t segment, uint16_t offset);

// The device information word of a handle (44h, AL=00h and 01h). Give the DOS error code, 0 on
// success. Bit 7 tells a device from a file; on a device, bit 5 is raw mode.
constexpr uint16_t deviceInfoIsDevice = 0x80;
constexpr uint16_t deviceInfoRaw = 0x20;
uint16_t getDeviceInfo(uint16_t handle, uint16_t& info);
uint16_t setDeviceInfo(uint16_t handle, uint16_t info);

// A scratch area in conventional memory that the run-time uses to pass names and buffers to
// DOS: at transferSegment():0000 (runtime/system.h), 32 KiB at least.
uint8_t* transferBuffer();

}  // namespace rt
