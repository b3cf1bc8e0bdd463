#pragma once

#include <chrono>
#include <cstdint>

// Bounds on one archive expansion. The expanded total is taken from the central directory and
// held to it member by member before anything is written, so these bound what reaches the disk.
struct ArchiveLimits {
    // The largest expanded total accepted, whatever the disk holds.
    std::uint64_t maxExpandedBytes = 8ull << 30;
    // Space that must stay free on the destination's file system after the expansion, beyond
    // its expanded total. None by default: the total alone already counts the files the archive
    // replaces as new, and a nearly full disk that can take the archive must not stop the update.
    std::uint64_t freeSpaceReserve = 0;
    std::uint64_t maxMembers = 200'000;
    // How long the expanding tool may run before it is stopped.
    std::chrono::milliseconds timeLimit = std::chrono::minutes(10);
};
