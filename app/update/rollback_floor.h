#pragma once

#include <cstdint>
#include <optional>

class WorkDirectory;

// The signed time of the newest manifest that a completed run installed, kept in the engine's
// folder: a manifest signed earlier is an old release served again and is refused.
class RollbackFloor {
public:
    // Nothing when no signed manifest was installed yet (or the record cannot be read).
    static std::optional<std::int64_t> read(const WorkDirectory& directory);
    // Raises the floor to `signedAt`; a lower value leaves it as it is.
    static void raise(WorkDirectory& directory, std::int64_t signedAt);
};
