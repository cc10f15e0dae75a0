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

// A scratch area in conventional memory that the run-time uses to pass names and buffers to
// DOS: 64 KiB at transferSegment:0000.
constexpr uint16_t transferSegment = 0x2000;
uint8_t* transferBuffer();

}  // namespace rt
