// Pure parts of the update engine: log timestamps and the launch table.
#include "completed_run.h"
#include "launch_config.h"
#include "session_log.h"

#include <QDateTime>

#include <gtest/gtest.h>

// micros is whole milliseconds times 1000, so its sub-millisecond part is zero and only three
// digits show. Adding 45 shows six digits, "120045".
TEST(SessionLog, TimestampShowsMicrosecondsOnlyWhenNotZero) {
    const QDateTime local(QDate(2025, 3, 7), QTime(9, 5, 3, 120), Qt::LocalTime);
    const qint64 micros = local.toMSecsSinceEpoch() * 1000;
    EXPECT_EQ(logTimestamp(micros), QStringLiteral("2025-03-07T09:05:03.120"));
    EXPECT_EQ(logTimestamp(micros + 45), QStringLiteral("2025-03-07T09:05:03.120045"));
    EXPECT_EQ(logTimestamp(micros + 999), QStringLiteral("2025-03-07T09:05:03.120999"));
    // One microsecond after .999 gives .999001, with no carry into the next second.
    const QDateTime evening(QDate(2024, 12, 31), QTime(23, 59, 59, 999), Qt::LocalTime);
    EXPECT_EQ(logTimestamp(evening.toMSecsSinceEpoch() * 1000 + 1),
              QStringLiteral("2024-12-31T23:59:59.999001"));
}

TEST(LaunchTable, Entries) {
    // The lookup returns an optional and matches the platform name exactly: "Windows" finds
    // nothing.
    EXPECT_EQ(launchConfigFor("windows")->executablePath, QStringLiteral("pelvoro2.exe"));
    EXPECT_EQ(launchConfigFor("linux")->executablePath, QStringLiteral("pelvoro2"));
    EXPECT_EQ(launchConfigFor("macos")->executablePath,
              QStringLiteral("pelvoro2.app/Contents/MacOS/pelvoro2"));
    EXPECT_TRUE(launchConfigFor("linux")->arguments.isEmpty());
    EXPECT_FALSE(launchConfigFor("Windows").has_value());
}

// The record round-trips. A non-empty path is joined to the name with "/", a 64-character
// uppercase hex digest reads back in lowercase, and no digest reads back empty.
TEST(CompletedRun, TheRecordReadsBackAndAnythingElseReadsAsNone) {
    const QByteArray digest(64, 'a');
    FileEntry application{"pelvoro2", 5, "", "https://x/pelvoro2", std::string(64, 'A')};
    FileEntry guide{"iki boşluklu ad.txt", 0, "docs/kılavuz", "https://x/guide", std::nullopt};
    const std::optional<CompletedRun> back =
        CompletedRun::parse(CompletedRun::recordOf({application, guide}));
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->files.size(), 2u);
    EXPECT_EQ(back->files[0].relative, QStringLiteral("pelvoro2"));
    EXPECT_EQ(back->files[0].sha256, digest);
    EXPECT_EQ(back->files[1].relative, QStringLiteral("docs/kılavuz/iki boşluklu ad.txt"));
    EXPECT_EQ(back->files[1].size, 0);
    EXPECT_TRUE(back->files[1].sha256.isEmpty());

    // Each bad record below starts from this header with one flaw.
    const QByteArray header = "completed run 1\n";
    // Rejected cases: an empty record, a header missing its newline, another version, a missing
    // final newline, a size that is not a number or is negative, a digest that is short or
    // uppercase, and a missing or empty name.
    for (const QByteArray& bad :
         {QByteArray(), QByteArray("completed run 1"), QByteArray("completed run 2\n"),
          header + "5 - pelvoro2", header + "x - pelvoro2\n", header + "-5 - pelvoro2\n",
          header + "5 ABC pelvoro2\n", header + "5 " + QByteArray(64, 'A') + " pelvoro2\n",
          header + "5 -\n", header + "5 - \n"}) {
        EXPECT_FALSE(CompletedRun::parse(bad).has_value()) << bad.toStdString();
    }
}
