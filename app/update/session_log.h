#pragma once

#include <QFile>
#include <QString>

#include <QtGlobal>

#include <memory>

// Local time as the log writes it: 2025-03-07T09:05:03.120, followed by the microseconds within
// the millisecond only when they are not zero (2025-03-07T09:05:03.120045).
QString logTimestamp(qint64 microsecondsSinceEpoch);
QString currentLogTimestamp();

// The session log "updater.log" in the work directory: appended to, UTF-8, "\n" line ends. Each
// line reaches the file as it is written, so a run that hangs or is killed leaves its story.
// Lines written while it is not open are dropped, and no operation ever fails: a log that cannot
// be written must not stop an update.
class SessionLog {
public:
    // Takes `file` (open for appending, unbuffered; null when it could not be opened) and writes
    // the session header.
    void open(std::unique_ptr<QFile> file, const QString& workDir, const QString& osLabel);

    bool isOpen() const { return m_file && m_file->isOpen(); }

    // Appends "[" + timestamp + "] " + text.
    void writeLine(const QString& text);

    // Hands everything written so far to the file system.
    void flush();
    void close();

private:
    void writeRaw(const QString& line);

    std::unique_ptr<QFile> m_file;
};
