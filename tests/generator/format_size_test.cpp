/*
 * Checks formatSize at each unit boundary: under 1024 bytes plain B, then KB with one decimal,
 * then MB with two, with no larger unit even at the largest int64, and ties rounding up.
 */
#include "format_size.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

TEST(FormatSize, UnitsBoundariesAndRounding) {
    const struct {
        std::int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        // 1.25 KB exactly: ties round up.
        {1280, "1.3 KB"},
        {1075, "1.0 KB"},
        {1048575, "1024.0 KB"},
        {1048576, "1.00 MB"},
        {1572864, "1.50 MB"},
        // 1.005 MB and a hair: rounds to 1.01.
        {1053819, "1.01 MB"},
        {5LL * 1024 * 1024 * 1024, "5120.00 MB"},
        {std::numeric_limits<std::int64_t>::max(), "8796093022208.00 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatSize(c.bytes).toStdString(), c.text) << c.bytes;
}
