// Pure parts of the update engine: log timestamps, the launch table and the session log file.
#include "launch_config.h"
#include "session_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList fileLines(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.takeLast(), QString()); // every line ends with "\n"
    return lines;
}

} // namespace

TEST(SessionLog, TimestampShowsMicrosecondsOnlyWhenNotZero) {
    const QDateTime local(QDate(2025, 3, 7), QTime(9, 5, 3, 120), Qt::LocalTime);
    const qint64 micros = local.toMSecsSinceEpoch() * 1000;
    EXPECT_EQ(logTimestamp(micros), QStringLiteral("2025-03-07T09:05:03.120"));
    EXPECT_EQ(logTimestamp(micros + 45), QStringLiteral("2025-03-07T09:05:03.120045"));
    EXPECT_EQ(logTimestamp(micros + 999), QStringLiteral("2025-03-07T09:05:03.120999"));
    const QDateTime evening(QDate(2024, 12, 31), QTime(23, 59, 59, 999), Qt::LocalTime);
    EXPECT_EQ(logTimestamp(evening.toMSecsSinceEpoch() * 1000 + 1),
              QStringLiteral("2024-12-31T23:59:59.999001"));
}

TEST(SessionLog, AppendsSessionsAndDropsLinesWhileClosed) {
    QTemporaryDir dir;
    SessionLog log;
    log.writeLine(QStringLiteral("before open"));
    EXPECT_EQ(log.open(dir.path(), QStringLiteral("linux")), dir.path() + "/updater.log");
    log.writeLine(QStringLiteral("bir satır"));
    log.close();
    log.writeLine(QStringLiteral("after close"));
    log.open(dir.path(), QStringLiteral("linux"));
    log.writeLine(QStringLiteral("ikinci"));
    log.flush();

    const QStringList lines = fileLines(dir.path() + "/updater.log");
    ASSERT_EQ(lines.size(), 12);
    const QString rule(50, QChar(0x2550));
    const QRegularExpression session(QRegularExpression::anchoredPattern(
        "Session: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?  \\|  OS: linux"));
    const QRegularExpression line(QRegularExpression::anchoredPattern(
        "\\[\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?\\] (.*)"));
    for (int first : {0, 6}) {
        EXPECT_EQ(lines[first], QString());
        EXPECT_EQ(lines[first + 1], rule);
        EXPECT_TRUE(session.match(lines[first + 2]).hasMatch()) << lines[first + 2].toStdString();
        EXPECT_EQ(lines[first + 3], "WorkDir: " + dir.path());
        EXPECT_EQ(lines[first + 4], rule);
    }
    EXPECT_EQ(line.match(lines[5]).captured(2), QStringLiteral("bir satır"));
    EXPECT_EQ(line.match(lines[11]).captured(2), QStringLiteral("ikinci"));
}

TEST(SessionLog, AFailedOpenIsHarmless) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("updater.log")); // a folder where the file should be
    SessionLog log;
    EXPECT_EQ(log.open(dir.path(), QStringLiteral("linux")), dir.path() + "/updater.log");
    EXPECT_FALSE(log.isOpen());
    log.writeLine(QStringLiteral("lost"));
    log.flush();
    log.close();
}

TEST(LaunchTable, Entries) {
    EXPECT_EQ(launchConfigFor("windows")->executablePath, QStringLiteral("pelvoro2.exe"));
    EXPECT_EQ(launchConfigFor("linux")->executablePath, QStringLiteral("pelvoro2"));
    EXPECT_EQ(launchConfigFor("macos")->executablePath,
              QStringLiteral("pelvoro2.app/Contents/MacOS/pelvoro2"));
    EXPECT_TRUE(launchConfigFor("linux")->arguments.isEmpty());
    EXPECT_FALSE(launchConfigFor("Windows").has_value());
}
