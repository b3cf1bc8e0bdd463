#pragma once

#include "byte_source.h"
#include "zip_member.h"

#include <cstdint>

// Reads a member's stored data the way an extracting tool will, without writing anything, and
// holds it to what the central directory declares: a local header that agrees with it, data that
// lies before the central directory, a supported method (stored or deflate), and an expansion of
// exactly the declared size with the declared CRC-32. The expansion stops at the first byte past
// the declared size, so a member that would expand beyond it costs no more than the declaration.
// Throws ZipFormatError naming the member. Memory stays at two fixed buffers.
class ZipDataCheck {
public:
    static void verify(const ByteSource& source, const ZipMember& member,
                       std::uint64_t directoryOffset);
};
