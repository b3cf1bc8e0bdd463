#include "session_log.h"

#include <QDateTime>

#include <chrono>

QString logTimestamp(qint64 microsecondsSinceEpoch) {
    // Floor division, so that times before 1970 still split into millisecond and remainder.
    qint64 millis = microsecondsSinceEpoch / 1000;
    qint64 micros = microsecondsSinceEpoch % 1000;
    if (micros < 0) {
        micros += 1000;
        --millis;
    }
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

QString currentLogTimestamp() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return logTimestamp(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

QString SessionLog::open(const QString& workDir, const QString& osLabel) {
    const QString path = workDir + QStringLiteral("/updater.log");
    if (m_file.isOpen())
        m_file.close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        return path;

    const QString rule(50, QChar(0x2550));
    const QString timestamp = currentLogTimestamp();
    writeRaw(QString());
    writeRaw(rule);
    writeRaw(QStringLiteral("Session: ") + timestamp + QStringLiteral("  |  OS: ") + osLabel);
    writeRaw(QStringLiteral("WorkDir: ") + workDir);
    writeRaw(rule);
    return path;
}

void SessionLog::writeLine(const QString& text) {
    const QString timestamp = currentLogTimestamp();
    if (m_file.isOpen())
        writeRaw(QLatin1Char('[') + timestamp + QStringLiteral("] ") + text);
}

void SessionLog::flush() {
    if (m_file.isOpen())
        m_file.flush();
}

void SessionLog::close() {
    if (m_file.isOpen())
        m_file.close();
}

void SessionLog::writeRaw(const QString& line) {
    // QFile buffers: the bytes reach the file at the next flush or when the buffer fills.
    m_file.write((line + QLatin1Char('\n')).toUtf8());
}
