#pragma once

#include <exception>
#include <stdexcept>
#include <string>

// A failure that our own code raises. Its text, as the log, the status line and the error dialog
// show it, is "Exception: " followed by the (Turkish) message.
class AppException : public std::runtime_error {
public:
    explicit AppException(const std::string& message)
        : std::runtime_error(message) {}
};

// A failure reported by the platform (network, file system, processes). Its text is shown as is.
class PlatformException : public std::runtime_error {
public:
    explicit PlatformException(const std::string& text)
        : std::runtime_error(text) {}
};

// The text form of any failure, as it reaches the log, the status line and the dialog.
std::string failureText(const std::exception& failure);
