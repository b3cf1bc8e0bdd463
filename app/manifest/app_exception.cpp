/*
 * Prefixes "Exception: " only for AppException; other failures keep their text unchanged.
 */
#include "app_exception.h"

std::string failureText(const std::exception& failure) {
    if (dynamic_cast<const AppException*>(&failure))
        return "Exception: " + std::string(failure.what());
    return failure.what();
}
