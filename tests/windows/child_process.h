#pragma once

#include <string>

struct ChildResult {
    unsigned long exitCode = 0;
    bool timedOut = false;
    std::string out; // standard output, as bytes
    std::string err; // standard error, as bytes
};

// Runs this test executable again as a child process in `mode` (see child_modes.h), with
// `arguments` appended to its command line verbatim. The child is ended after `timeoutMs`.
ChildResult RunChild(const std::wstring& mode, const std::wstring& arguments,
                     unsigned long timeoutMs = 20000);

// The bytes as lowercase hex: how the children print arguments, so that any byte survives the pipe.
std::string Hex(const std::string& bytes);
