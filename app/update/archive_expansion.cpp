/*
 * Expands a zip archive in three stages: inspection on a worker thread, the platform tool as a
 * child process, then a check of what it wrote, again on a worker thread. The OpenedArchive built
 * from the archive and destination serves every stage. Any failure throws, and the stages after it
 * do not run, so the tool writes nothing unless inspection and the free-space check have passed.
 */
#include "archive_expansion.h"

#include "app_exception.h"
#include "archive_inspection.h"
#include "opened_archive.h"

#include <QFuture>
#include <QProcess>
#include <QPromise>
#include <QStorageInfo>
#include <QThread>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroProcess>

#include <exception>
#include <memory>

namespace {

const std::string failurePrefix = "Zip açma başarısız: ";
// Enough for any real message; a tool that prints without end cannot fill the memory.
constexpr qsizetype maxErrorText = 64 * 1024;

[[noreturn]] void refuse(const std::string& reason) {
    throw AppException(failurePrefix + reason);
}

// Runs `work` on a thread of its own and waits for it without holding up the event loop: the
// checks read the whole archive, and the screen keeps animating meanwhile. Its failure is
// rethrown here.
template <typename Work> QCoro::Task<> onWorker(Work work) {
    // The promise moves into the thread, and the future carries back either a null pointer or the
    // exception the work threw, so a failure crosses threads as a value.
    QPromise<std::exception_ptr> promise;
    QFuture<std::exception_ptr> future = promise.future();
    std::unique_ptr<QThread> thread(QThread::create([&work, p = std::move(promise)]() mutable {
        p.start();
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        p.addResult(failure);
        p.finish();
    }));
    thread->start();
    // The coroutine resumes once the result arrives; the wait then joins the thread before the
    // unique_ptr destroys it.
    const std::exception_ptr failure = co_await future;
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

void checkFreeSpace(const QString& destination, std::uint64_t expanded,
                    const ArchiveLimits& limits) {
    const QStorageInfo storage(destination);
    // An invalid storage gives -1, which skips the check rather than refusing.
    const qint64 available = storage.isValid() ? storage.bytesAvailable() : -1;
    // The reserve must stay free after expansion: 900 bytes expanded plus a 100-byte reserve is
    // refused when only 999 bytes are available.
    if (available >= 0 && expanded + limits.freeSpaceReserve > std::uint64_t(available)) {
        refuse("arşivin açılmış boyutu " + std::to_string(expanded) +
               " bayt, hedef klasörün diskinde ise yalnızca " + std::to_string(available) +
               " bayt boş alan var.");
    }
}

// The tool's lines joined with "; ", for one log line.
QString oneLine(const QString& text) {
    QStringList lines;
    // Blank lines are dropped and the rest trimmed, so the lines "a", "" and " b " become "a; b".
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    return lines.join(QStringLiteral("; "));
}

struct ToolOutcome {
    QString warning;
};

QCoro::Task<ToolOutcome> runTool(const OpenedArchive& archive, std::uint64_t largestMember,
                                 std::chrono::milliseconds timeLimit) {
    QProcess process;
    archive.prepareTool(process, largestMember);
    QByteArray errorText;
    const auto collect = [&] {
        const QByteArray chunk = process.readAllStandardError();
        // Only what fits below maxErrorText is kept; later output is still read from the pipe but
        // dropped.
        errorText += chunk.left(std::max<qsizetype>(0, maxErrorText - errorText.size()));
    };
    QObject::connect(&process, &QProcess::readyReadStandardError, collect);
    if (!co_await qCoro(process).start())
        throw PlatformException(process.errorString().toStdString());
    const bool finished = co_await qCoro(process).waitForFinished(timeLimit);
    // A failed wait with the process already stopped counts as finished, so only a tool still
    // running is killed, and it then gets up to 10 seconds to end.
    if (!finished && process.state() != QProcess::NotRunning) {
        process.kill();
        co_await qCoro(process).waitForFinished(std::chrono::seconds(10));
        // A limit of 90000 ms reads as 90 seconds in the message.
        const QString seconds = QString::number(double(timeLimit.count()) / 1000.0);
        refuse("arşiv " + seconds.toStdString() +
               " saniye içinde açılamadı; açma işlemi durduruldu.");
    }
    // Picks up output that arrived after the last readyRead signal.
    collect();
    const QString text = QString::fromLocal8Bit(errorText);
    // A crash or kill is refused before the exit code is read, as Qt's exit code is meaningful
    // only after a normal exit.
    if (process.exitStatus() != QProcess::NormalExit)
        refuse("açma aracı beklenmedik biçimde sonlandı. " + text.toStdString());
    if (process.exitCode() == 0)
        co_return ToolOutcome{};
    // A warning exit succeeds with the joined text as warning; any other non-zero code throws with
    // the tool's text.
    if (OpenedArchive::isWarningExit(process.exitCode()))
        co_return ToolOutcome{oneLine(text)};
    throw AppException(failurePrefix + text.toStdString());
}

} // namespace

QCoro::Task<ArchiveExpansionResult> expandArchive(QString archive, QString workDir, QString folder,
                                                  NameRules rules, ArchiveLimits limits) {
    // Backslashes become slashes first, so the folder joins the work directory and prefixes member
    // paths with "/".
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString destination = folder.isEmpty() ? workDir : workDir + QLatin1Char('/') + folder;
    const OpenedArchive opened(archive, destination);
    ArchiveInspection inspection;
    co_await onWorker([&] {
        inspection = ArchiveInspection::inspect(opened, folder, rules, limits);
        inspection.checkDestination(destination);
    });
    // Checked on the event-loop thread between the stages, before the tool writes anything.
    checkFreeSpace(destination, inspection.expandedBytes, limits);

    const ToolOutcome outcome =
        co_await runTool(opened, inspection.largestMember, limits.timeLimit);
    // The same inspection, holding the member list, checks the result against the destination.
    co_await onWorker([&] { inspection.checkExpanded(destination, rules); });

    ArchiveExpansionResult result;
    result.warning = outcome.warning;
    result.expandedBytes = inspection.expandedBytes;
    // Paths are made relative to the work directory: member a/b.txt with folder data gives
    // data/a/b.txt.
    for (const ArchiveInspection::File& file : inspection.files)
        result.writtenFiles.append(folder.isEmpty() ? file.path : folder + '/' + file.path);
    co_return result;
}
