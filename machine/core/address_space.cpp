#include "machine/core/address_space.h"

#include <stdexcept>

namespace machine {

AddressSpace::AddressSpace(uint32_t bytes)
    : bytes_(bytes, 0), regions_((bytes + granule - 1) / granule) {}

void AddressSpace::map(uint32_t start, uint32_t bytes, MemoryKind kind, BusDevice* device) {
    if (start % granule != 0 || bytes % granule != 0 || start + bytes > size() ||
        (kind == MemoryKind::Planar) != (device != nullptr))
        throw std::logic_error(
            "a memory region must lie on whole granules of the address "
            "space, and only a planar one has a device behind it");
    for (uint32_t a = start; a < start + bytes; a += granule)
        regions_[a / granule] = {kind, device, start};
}

}  // namespace machine
