#pragma once

#include "installed_files.h"
#include "manifest.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

class DownloadQueue;
class WorkDirectory;

// Entries checked ahead of their turn, so that their downloads start early. A check stands until
// the run changes a file (a download put in place, an archive expanded): then the entry is
// checked again at its turn. An entry whose check fails ahead is left alone: it fails, and is
// reported, at its turn.
class AheadChecks {
public:
    AheadChecks(const std::vector<FileEntry>& files, WorkDirectory& workDir,
                InstalledFiles& installed, DownloadQueue& queue);

    // Checks the entries from `current` on (up to a bound), starting the downloads they need
    // while the queue has room. Does nothing when called again from inside itself.
    void startFrom(std::size_t current);
    // The same from the entry on screen: a download that ends makes room for the next at once.
    void resume() { startFrom(m_current); }

    // The verdict found ahead for `index`, while it stands; null otherwise.
    const FileVerdict* verdictFor(std::size_t index) const;
    // Entry `index` had its turn; `changedFiles` when it put a file in place or expanded one.
    void done(std::size_t index, bool changedFiles);

private:
    struct Ahead {
        FileVerdict verdict;
        std::size_t generation = 0;
    };

    void checkAhead(std::size_t index);

    const std::vector<FileEntry>& m_files;
    WorkDirectory& m_workDir;
    InstalledFiles& m_installed;
    DownloadQueue& m_queue;
    std::unordered_map<std::size_t, Ahead> m_ahead;
    std::size_t m_generation = 0;
    std::size_t m_scanned = 0;
    std::size_t m_current = 0;
    bool m_starting = false;
};
