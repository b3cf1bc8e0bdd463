#pragma once

#include <QFile>
#include <QString>

#include <QtGlobal>

// Local time as the log writes it: 2025-03-07T09:05:03.120, followed by the microseconds within
// the millisecond only when they are not zero (2025-03-07T09:05:03.120045).
QString logTimestamp(qint64 microsecondsSinceEpoch);
QString currentLogTimestamp();

// The session log "updater.log" in the work directory: appended to, UTF-8, "\n" line ends. Lines
// written while it is not open are dropped, and no operation ever fails: a log that cannot be
// written must not stop an update.
class SessionLog {
public:
    // Opens `workDir` + "/updater.log" for appending and writes the session header. Returns the
    // log's path (also when the file could not be opened).
    QString open(const QString& workDir, const QString& osLabel);

    bool isOpen() const { return m_file.isOpen(); }

    // Appends "[" + timestamp + "] " + text.
    void writeLine(const QString& text);

    // Hands everything written so far to the file system.
    void flush();
    void close();

private:
    void writeRaw(const QString& line);

    QFile m_file;
};
