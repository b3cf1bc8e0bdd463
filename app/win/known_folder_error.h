#pragma once

#include <stdexcept>

// The RoamingAppData known folder could not be resolved.
class KnownFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
