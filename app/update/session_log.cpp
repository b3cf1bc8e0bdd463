#include "session_log.h"

#include <QDateTime>

#include <chrono>
#include <limits>

QString logTimestamp(qint64 microsecondsSinceEpoch) {
    // Floor division, so that times before 1970 still split into second and remainder.
    qint64 seconds = microsecondsSinceEpoch / 1'000'000;
    qint64 micros = microsecondsSinceEpoch % 1'000'000;
    if (micros < 0) {
        micros += 1'000'000;
        --seconds;
    }
    // The conversion to local time is the costly part, and a long check writes many lines per
    // second: it is done once per second. (Zone offsets change only on whole seconds.)
    static qint64 cachedSecond = std::numeric_limits<qint64>::min();
    static QString cachedText;
    if (seconds != cachedSecond) {
        cachedText = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime)
                         .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        cachedSecond = seconds;
    }
    const qint64 subMillisecond = micros % 1000;
    char fraction[8];
    const auto digits = [&](int at, qint64 value) {
        fraction[at] = char('0' + value / 100);
        fraction[at + 1] = char('0' + value / 10 % 10);
        fraction[at + 2] = char('0' + value % 10);
    };
    fraction[0] = '.';
    digits(1, micros / 1000);
    int length = 4;
    if (subMillisecond != 0) {
        digits(4, subMillisecond);
        length = 7;
    }
    return cachedText + QLatin1String(fraction, length);
}

QString currentLogTimestamp() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return logTimestamp(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

void SessionLog::open(std::unique_ptr<QFile> file, const QString& workDir, const QString& osLabel) {
    m_file = std::move(file);
    if (!isOpen())
        return;
    const QString rule(50, QChar(0x2550));
    const QString timestamp = currentLogTimestamp();
    writeRaw(QString());
    writeRaw(rule);
    writeRaw(QStringLiteral("Session: ") + timestamp + QStringLiteral("  |  OS: ") + osLabel);
    writeRaw(QStringLiteral("WorkDir: ") + workDir);
    writeRaw(rule);
}

void SessionLog::writeLine(const QString& text) {
    const QString timestamp = currentLogTimestamp();
    if (isOpen())
        writeRaw(QLatin1Char('[') + timestamp + QStringLiteral("] ") + text);
}

void SessionLog::flush() {
    if (isOpen())
        m_file->flush();
}

void SessionLog::close() {
    if (isOpen())
        m_file->close();
}

void SessionLog::writeRaw(const QString& line) {
    // The file is unbuffered: one write a line, straight to the file system.
    m_file->write((line + QLatin1Char('\n')).toUtf8());
}
