// Any bytes as a zip archive: the reader and the data check either accept them or throw
// ZipFormatError, and what they accept holds together.
#include "memory_byte_source.h"
#include "zip_data_check.h"
#include "zip_directory.h"
#include "zip_format_error.h"
#include "zip_name_text.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemoryByteSource source(std::span<const std::uint8_t>(data, size));
    ZipDirectory::Limits limits;
    limits.maxMembers = 1000;
    try {
        const ZipDirectory directory = ZipDirectory::read(source, limits);
        check(directory.members().size() <= limits.maxMembers);
        check(directory.directoryOffset() <= size);
        std::uint64_t total = 0;
        for (const ZipMember& member : directory.members()) {
            check(isWellFormedUtf8(member.name));
            check(!member.unicodePathName || isWellFormedUtf8(*member.unicodePathName));
            check(member.storedName.size() <= limits.maxNameBytes);
            total += member.uncompressedSize;
            try {
                ZipDataCheck::verify(source, member, directory.directoryOffset());
                // Accepted data lies inside the input, so its size is bounded by it.
                check(member.compressedSize <= size);
                check(member.method == 0 || member.method == 8);
            } catch (const ZipFormatError&) {
            }
        }
        check(total == directory.totalUncompressedSize() ||
              directory.totalUncompressedSize() == UINT64_MAX);
    } catch (const ZipFormatError&) {
    }
    return 0;
}
