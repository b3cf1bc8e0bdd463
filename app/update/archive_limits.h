#pragma once

#include <chrono>
#include <cstdint>

// Bounds on one archive expansion. The expanded total is taken from the central directory and
// held to it member by member before anything is written, so these bound what reaches the disk.
struct ArchiveLimits {
    // The largest expanded total accepted, whatever the disk holds.
    std::uint64_t maxExpandedBytes = 8ull << 30;
    // Space left free on the destination's file system after the expansion, for the log and the
    // rest of the run.
    std::uint64_t freeSpaceReserve = 64ull << 20;
    std::uint64_t maxMembers = 200'000;
    // How long the expanding tool may run before it is stopped.
    std::chrono::milliseconds timeLimit = std::chrono::minutes(10);
};
