#pragma once

#include "download_sink.h"
#include "downloader.h"
#include "manifest.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class WorkDirectory;

// The downloads of a run, each into its part file, with several in flight: the file on screen
// and the next ones, which start ahead of their turn so that the round trips of many small files
// overlap. Nothing here touches a target: the run takes each download at its turn, in manifest
// order, and decides then whether it replaces its file. What a download reports (its progress,
// the lines of its retries) is held until its turn and then given to the screen and the log as a
// download started at its turn would have given it.
//
// A part file is kept with the validator of its response (a note beside it) while a download is
// under way or broke off, so that this run's retries and the next run continue it with a range
// request; it goes when the download succeeds or its body proved wrong.
class DownloadQueue {
public:
    // Requests in flight at most, the one on screen included.
    static constexpr std::size_t maxInFlight = 16;
    // Bodies from this size on keep their validator in a note beside the part file, so that the
    // next run can continue them; a smaller one starts over (the note would cost a file created
    // and removed for each of thousands of small files, for little to save). A retry in the same
    // run continues any body.
    static constexpr qint64 continuedAcrossRuns = 256 * 1024;
    // Downloads held at most, finished ones that wait for their turn included.
    static constexpr std::size_t maxHeld = 64;
    // Bytes of the downloads ahead of their turn (by their listed sizes), at most: a large file
    // waits for its turn instead of taking the line from the small ones after it.
    static constexpr qint64 maxBytesAhead = 64 * 1024 * 1024;

    // The downloads take turns among `downloaders` (each with its own HTTP client): a client
    // keeps at most six HTTP/1.1 connections to a server, too few for the requests in flight;
    // over HTTP/2 each client's requests share one connection.
    DownloadQueue(WorkDirectory& workDir, std::vector<Downloader*> downloaders);
    ~DownloadQueue();

    // The part file's name for the target at `relative`, and the name of its validator's note.
    static QString partName(const QString& relative);
    static QString validatorName(const QString& relative);

    // There is room for a download of `size` bytes ahead of its turn.
    bool roomAhead(qint64 size) const;
    bool has(std::size_t index) const { return m_jobs.count(index) != 0; }
    // Starts the download of `entry` (the entry at `index`, into the part file of `relative`).
    // Throws when its part file cannot be had.
    void start(std::size_t index, const FileEntry& entry, const QString& relative);

    struct Result {
        qint64 received = 0;
        QByteArray digest;
    };
    struct Reporter {
        std::function<void(double)> progress;
        std::function<void(const QString&)> note;
    };
    // The download at `index` as it ends, reported from now on to `reporter` (what it reported
    // before is given first). Rethrows its failure; the part file is kept for a later try when
    // the failure was of the transfer and the server gave a validator.
    QCoro::Task<Result> take(std::size_t index, Reporter reporter);
    // The part file of a download that was taken, put in place of `relative`. Throws.
    void commit(std::size_t index, const QString& relative);
    // Removes the part file of the download at `index` and forgets it.
    void discard(std::size_t index);
    // Ends the download at `index`, which is no longer wanted, and removes its part file.
    QCoro::Task<> drop(std::size_t index);
    // Ends every download; their part files stay for the next run to continue.
    QCoro::Task<> stopAll();
    // Called whenever a download ends, so that the next can start at once (not after stopAll).
    void setOnFinished(std::function<void()> onFinished) { m_onFinished = std::move(onFinished); }

private:
    struct Job;
    QCoro::Task<> runJob(Job& job, Downloader& downloader, QString url);
    void forget(Job& job, bool keepPart);

    WorkDirectory& m_workDir;
    std::vector<Downloader*> m_downloaders;
    std::size_t m_started = 0;
    std::map<std::size_t, std::unique_ptr<Job>> m_jobs;
    std::size_t m_running = 0;
    qint64 m_bytesAhead = 0;
    std::function<void()> m_onFinished;
    bool m_stopping = false;
};
