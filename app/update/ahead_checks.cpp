/*
 * Checks manifest entries ahead of the one the run is on and starts their downloads early.
 * startFrom moves a cursor, m_scanned, that never goes back, and stops at the list's end, 256
 * entries past the current one, or when the queue has no room for the next file's size. Each
 * stored verdict is stamped with a generation; done bumps it when files changed, which voids every
 * stored verdict at once.
 */
#include "ahead_checks.h"

#include "download_queue.h"
#include "entry_checks.h"
#include "update_platform.h"
#include "work_directory.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// How far past the file on screen the run looks for downloads to start ahead of their turn.
constexpr std::size_t lookAhead = 256;

QString qs(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

} // namespace

AheadChecks::AheadChecks(const std::vector<FileEntry>& files, WorkDirectory& workDir,
                         InstalledFiles& installed, DownloadQueue& queue)
    : m_files(files)
    , m_workDir(workDir)
    , m_installed(installed)
    , m_queue(queue) {}

void AheadChecks::startFrom(std::size_t current) {
    // The entry on screen is asked for first, then the ones after it.
    m_current = current;
    // A nested call, as from resume while this loop runs, only records the new current index and
    // leaves the walk to the outer call.
    if (std::exchange(m_starting, true))
        return;
    // Entries before current had their own turn, so the scan resumes no earlier than current: with
    // current 10 and the cursor at 4, the scan starts at 10.
    m_scanned = std::max(m_scanned, current);
    while (m_scanned < m_files.size() && m_scanned <= current + lookAhead &&
           m_queue.roomAhead(m_files[m_scanned].fileSize)) {
        checkAhead(m_scanned);
        ++m_scanned;
    }
    m_starting = false;
}

void AheadChecks::checkAhead(std::size_t index) {
    const FileEntry& entry = m_files[index];
    try {
        checkEntryPath(entry, platformNameRules());
        checkEntryUrl(entry);
        const QString relative = entry.path.empty()
                                     ? qs(entry.name)
                                     : qs(entry.path) + QLatin1Char('/') + qs(entry.name);
        const FileVerdict verdict =
            m_installed.check(entry, relative, qs(entry.name).endsWith(QLatin1String(".zip")));
        // Stored even when no download starts, so the entry's turn can reuse the verdict.
        m_ahead[index] = {verdict, m_generation};
        if (verdict.needsDownload && !verdict.blocker && entry.fileSize >= 0) {
            const std::optional<qint64> free = m_workDir.freeSpace();
            // Unknown free space does not hold a download back; known free space must cover the
            // declared size.
            if (!free || *free >= entry.fileSize)
                m_queue.start(index, entry, relative);
        }
    } catch (const std::exception&) {
        // Found again, and reported, at the entry's turn.
    }
}

const FileVerdict* AheadChecks::verdictFor(std::size_t index) const {
    const auto found = m_ahead.find(index);
    // A verdict from an older generation counts as absent.
    return found != m_ahead.end() && found->second.generation == m_generation
               ? &found->second.verdict
               : nullptr;
}

void AheadChecks::done(std::size_t index, bool changedFiles) {
    m_ahead.erase(index);
    if (changedFiles)
        ++m_generation;
}
