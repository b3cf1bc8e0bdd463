#include "zip_member.h"

namespace {

constexpr std::uint16_t flagEncrypted = 0x0001;
constexpr std::uint16_t flagStrongEncryption = 0x0040;
constexpr std::uint16_t flagEncryptedDirectory = 0x2000;
constexpr std::uint16_t methodAes = 99;

constexpr std::uint32_t unixTypeMask = 0170000;
constexpr std::uint32_t unixRegular = 0100000;
constexpr std::uint32_t unixDirectory = 0040000;
constexpr std::uint32_t unixLink = 0120000;
constexpr std::uint32_t windowsReparsePoint = 0x400;

} // namespace

bool ZipMember::isEncrypted() const {
    return (flags & (flagEncrypted | flagStrongEncryption | flagEncryptedDirectory)) != 0 ||
           method == methodAes;
}

ZipMember::Kind ZipMember::kind() const {
    const std::uint32_t unixType = (externalAttributes >> 16) & unixTypeMask;
    if (unixType == unixLink || (externalAttributes & windowsReparsePoint) != 0)
        return Kind::SymbolicLink;
    if (unixType != 0 && unixType != unixRegular && unixType != unixDirectory)
        return Kind::Special;
    // Both unzip and Expand-Archive make a folder of a member whose name ends with a separator,
    // and only of such a member, whatever its attributes say.
    const bool endsInSeparator =
        !storedName.empty() && (storedName.back() == '/' || storedName.back() == '\\');
    return endsInSeparator ? Kind::Directory : Kind::RegularFile;
}
