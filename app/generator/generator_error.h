#pragma once

#include <stdexcept>
#include <string>

// A failed generator run: the text names the path and the reason, in one line, ready for the
// console.
class GeneratorError : public std::runtime_error {
public:
    explicit GeneratorError(const std::string& text)
        : std::runtime_error(text) {}
};
