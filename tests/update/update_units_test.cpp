// Pure parts of the update engine: log timestamps and the launch table.
#include "launch_config.h"
#include "session_log.h"

#include <QDateTime>

#include <gtest/gtest.h>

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

TEST(LaunchTable, Entries) {
    EXPECT_EQ(launchConfigFor("windows")->executablePath, QStringLiteral("pelvoro2.exe"));
    EXPECT_EQ(launchConfigFor("linux")->executablePath, QStringLiteral("pelvoro2"));
    EXPECT_EQ(launchConfigFor("macos")->executablePath,
              QStringLiteral("pelvoro2.app/Contents/MacOS/pelvoro2"));
    EXPECT_TRUE(launchConfigFor("linux")->arguments.isEmpty());
    EXPECT_FALSE(launchConfigFor("Windows").has_value());
}
