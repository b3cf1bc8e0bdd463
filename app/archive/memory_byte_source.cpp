/*
 * Copies a requested range out of the borrowed byte span, refusing any range that runs past its
 * end.
 */
#include "memory_byte_source.h"

#include <algorithm>

bool MemoryByteSource::readAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset > m_bytes.size() || out.size() > m_bytes.size() - offset)
        return false;
    std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return true;
}
