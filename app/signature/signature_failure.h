#pragma once

#include <stdexcept>
#include <string>

// Why a manifest's signature was not accepted; the (Turkish) text says which check failed.
class SignatureFailure : public std::runtime_error {
public:
    explicit SignatureFailure(const std::string& message)
        : std::runtime_error(message) {}
};
