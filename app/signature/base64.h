#pragma once

#include <optional>
#include <string_view>
#include <vector>

// Standard base64 with padding, strictly: nothing when `text` has any other character, a wrong
// length or bits left over in its last group.
std::optional<std::vector<unsigned char>> decodeBase64(std::string_view text);
