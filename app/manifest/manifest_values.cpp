/*
 * Builds the reader's error texts and locations, and checks text members and SHA-256 digests.
 */
#include "manifest_values.h"

#include "control_characters.h"

namespace manifest_values {

// kInvalid, the location, a space and the problem: kInvalid + "osFileList[0].os " + kRepeated.
std::string message(const std::string& where, std::string_view problem) {
    std::string text = kInvalid + where;
    text += ' ';
    text += problem;
    return text;
}

std::string syntaxMessage(std::size_t byte) {
    return kInvalid + ("JSON sözdizimi hatası (bayt " + std::to_string(byte) + ").");
}

std::optional<std::string> textProblem(std::string_view value) {
    if (const std::optional<char32_t> c = firstControlCharacter(value))
        return "alanı bir denetim karakteri (" + codePointName(*c) + ") içeriyor.";
    return std::nullopt;
}

// 64 hex digits of either case, the length of a SHA-256 digest; normaliseDigest lowercases such a
// text in place.
bool isDigest(std::string_view digest) {
    if (digest.size() != 64)
        return false;
    for (const char c : digest) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

bool normaliseDigest(std::string& digest) {
    if (!isDigest(digest))
        return false;
    for (char& c : digest) {
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return true;
}

std::string osWhere(std::size_t os) {
    return "osFileList[" + std::to_string(os) + "]";
}

// For example fileWhere(0, 3) gives "osFileList[0].fileList[3]".
std::string fileWhere(std::size_t os, std::size_t file) {
    return osWhere(os) + ".fileList[" + std::to_string(file) + "]";
}

} // namespace manifest_values
