#pragma once

#include <stdexcept>
#include <string>

// An archive that cannot be read safely: damaged, cut short, or beyond what we accept. The text
// is Turkish and, where one member is at fault, names it; callers put it after their own prefix.
class ZipFormatError : public std::runtime_error {
public:
    explicit ZipFormatError(const std::string& reason)
        : std::runtime_error(reason) {}
};
