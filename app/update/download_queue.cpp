/*
 * Runs downloads ahead of their turn into part files and hands each to the run at its turn. start
 * chooses a part file, resumed or fresh, wraps it in a DownloadSink and launches runJob on the
 * next downloader in rotation. take replays the held notes and progress, awaits the job and
 * rethrows its failure. commit, discard, drop and stopAll end a job through forget, which decides
 * whether the part file and its validator note stay.
 */
#include "download_queue.h"

#include "app_exception.h"
#include "work_directory.h"

#include <QCryptographicHash>

// Owned through a unique_ptr in m_jobs, so its address is stable while the sink's and the task's
// callbacks hold references to it.
struct DownloadQueue::Job {
    std::size_t index = 0;
    std::string name;
    QString part;
    QString validator;
    qint64 listedSize = 0;
    bool noted = false;
    // True while listedSize is counted in m_bytesAhead; take clears it, so those bytes are
    // released only once.
    bool counted = true;
    std::unique_ptr<DownloadSink> sink;
    DownloadCancel cancel;
    // What the download reported before its turn.
    QStringList notes;
    // -1 means no progress has been reported yet.
    double progress = -1;
    Reporter reporter;
    bool done = false;
    std::exception_ptr failure;
    qint64 received = 0;
    std::optional<QCoro::Task<>> task;
};

DownloadQueue::DownloadQueue(WorkDirectory& workDir, std::vector<Downloader*> downloaders)
    : m_workDir(workDir)
    , m_downloaders(std::move(downloaders)) {}

DownloadQueue::~DownloadQueue() = default;

QString DownloadQueue::partName(const QString& relative) {
    // Named after the target's place: short whatever the name, never the name of a listed file,
    // and the same in the next run.
    return QString::fromLatin1(
               QCryptographicHash::hash(relative.toUtf8(), QCryptographicHash::Sha256)
                   .toHex()
                   .left(32)) +
           QStringLiteral(".part");
}

// chop(4) removes "part" and keeps the dot, so "<hex>.part" becomes "<hex>.validator".
QString DownloadQueue::validatorName(const QString& relative) {
    QString name = partName(relative);
    name.chop(4);
    return name + QStringLiteral("validator");
}

// A stopping queue starts nothing. Otherwise the requests in flight, the jobs held and the bytes
// ahead must all stay within their bounds.
bool DownloadQueue::roomAhead(qint64 size) const {
    return !m_stopping && m_running < maxInFlight && m_jobs.size() < maxHeld &&
           m_bytesAhead + size <= maxBytesAhead;
}

void DownloadQueue::start(std::size_t index, const FileEntry& entry, const QString& relative) {
    auto job = std::make_unique<Job>();
    job->index = index;
    job->name = entry.name;
    job->part = partName(relative);
    job->validator = validatorName(relative);
    job->listedSize = entry.fileSize;

    // A part file left with its validator is continued; anything else starts afresh.
    const bool noted = entry.fileSize >= continuedAcrossRuns;
    // A body below continuedAcrossRuns never reads a note, so it always starts afresh at the start
    // of a run.
    QByteArray validator = noted ? m_workDir.readPartNote(job->validator) : QByteArray();
    const std::optional<FileStatus> held =
        validator.isEmpty() ? std::nullopt : m_workDir.partStatus(job->part);
    const qint64 kept = held && held->kind == FileStatus::Kind::Regular ? held->size : 0;
    std::unique_ptr<QFile> file;
    // A part is continued only when it is a regular file shorter than the listed size. For
    // example, 400,000 bytes kept of 1,000,000 continues at 400,000; a missing part, or one as
    // long or longer, starts over and drops its note.
    if (kept > 0 && kept < entry.fileSize) {
        file = m_workDir.openPart(job->part);
    } else {
        if (!validator.isEmpty())
            m_workDir.removePart(job->validator);
        validator.clear();
        file = m_workDir.createPart(job->part);
    }
    Job& j = *job;
    job->sink = std::make_unique<DownloadSink>(
        std::move(file), entry.name, entry.fileSize, entry.sha256.has_value(),
        [&j](double value) {
            j.progress = value;
            if (j.reporter.progress)
                j.reporter.progress(value);
        },
        validator.isEmpty() ? 0 : kept, validator);
    if (noted) {
        // An empty validator from the sink removes the note instead of writing an empty one.
        job->sink->setSaveValidator([this, &j](const QByteArray& value) {
            if (value.isEmpty())
                m_workDir.removePart(j.validator);
            else
                m_workDir.writePartNote(j.validator, value);
        });
    }
    job->noted = noted;
    m_bytesAhead += entry.fileSize;
    ++m_running;
    m_jobs.emplace(index, std::move(job));
    // The downloaders are used in turn by start count; the list must not be empty.
    Downloader& downloader = *m_downloaders[m_started++ % m_downloaders.size()];
    j.task.emplace(runJob(j, downloader, QString::fromStdString(entry.url)));
}

QCoro::Task<> DownloadQueue::runJob(Job& job, Downloader& downloader, QString url) {
    try {
        co_await downloader.download(
            url, QString::fromStdString(job.name), *job.sink,
            [&job](const QString& text) {
                if (job.reporter.note)
                    job.reporter.note(text);
                else
                    job.notes.append(text);
            },
            &job.cancel);
        job.received = job.sink->finish();
    } catch (...) {
        job.failure = std::current_exception();
    }
    job.done = true;
    --m_running;
    // Not called while stopping, so stopAll is not followed by new starts.
    if (m_onFinished && !m_stopping)
        m_onFinished();
}

QCoro::Task<DownloadQueue::Result> DownloadQueue::take(std::size_t index, Reporter reporter) {
    Job& job = *m_jobs.at(index);
    // From its turn on, the download no longer counts against maxBytesAhead.
    if (job.counted) {
        m_bytesAhead -= job.listedSize;
        job.counted = false;
    }
    for (const QString& note : std::exchange(job.notes, {}))
        reporter.note(note);
    if (job.progress >= 0)
        reporter.progress(job.progress);
    job.reporter = std::move(reporter);
    co_await *job.task;
    if (job.failure) {
        // A transfer that broke off is continued next time, when the server said how.
        const bool keep = job.noted && job.sink->canResume() && !job.cancel.cancelled();
        const std::exception_ptr failure = job.failure;
        try {
            std::rethrow_exception(failure);
        } catch (const SizeMismatch&) {
            forget(job, false);
            throw;
        } catch (...) {
            forget(job, keep);
            throw;
        }
    }
    // A successful job stays in m_jobs until commit or discard forgets it.
    co_return Result{job.received, job.sink->hexDigest()};
}

void DownloadQueue::commit(std::size_t index, const QString& relative) {
    Job& job = *m_jobs.at(index);
    m_workDir.commitPart(job.part, relative);
    forget(job, false);
}

void DownloadQueue::discard(std::size_t index) {
    auto found = m_jobs.find(index);
    if (found != m_jobs.end())
        forget(*found->second, false);
}

QCoro::Task<> DownloadQueue::drop(std::size_t index) {
    auto found = m_jobs.find(index);
    if (found == m_jobs.end())
        co_return;
    Job& job = *found->second;
    job.cancel.cancel();
    co_await *job.task;
    forget(job, false);
}

QCoro::Task<> DownloadQueue::stopAll() {
    m_stopping = true;
    for (auto& [index, job] : m_jobs)
        job->cancel.cancel();
    // Each forget erases the first job, so the loop moves on to the next one until none are left.
    while (!m_jobs.empty()) {
        Job& job = *m_jobs.begin()->second;
        co_await *job.task;
        forget(job, job.noted && job.sink->canResume());
    }
}

// Erasing destroys the Job, so no caller may use `job` afterwards.
void DownloadQueue::forget(Job& job, bool keepPart) {
    if (!keepPart) {
        m_workDir.removePart(job.part);
        if (job.noted)
            m_workDir.removePart(job.validator);
    }
    if (job.counted)
        m_bytesAhead -= job.listedSize;
    m_jobs.erase(job.index);
}
