#pragma once

#include <cstdint>
#include <span>

// Random access to the bytes of an archive. The readers ask for exact ranges and treat a range
// that cannot be read whole as a damaged archive.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    virtual std::uint64_t size() const = 0;
    // Fills `out` with the bytes at `offset`; false when they cannot all be read.
    virtual bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
};
