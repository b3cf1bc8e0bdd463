// Pure parts of the update engine: entry checks, manifest body decoding, log timestamps, the
// launch table and the session log file.
#include "app_exception.h"
#include "entry_checks.h"
#include "launch_config.h"
#include "manifest_body.h"
#include "session_log.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

namespace {

FileEntry entry(const std::string& path, const std::string& name,
                const std::string& url = "https://example.com/f") {
    FileEntry e;
    e.name = name;
    e.path = path;
    e.url = url;
    return e;
}

} // namespace

TEST(EntryChecks, PathsMustStayInsideTheWorkDirectory) {
    struct Row {
        std::string path, name;
        NameRules rules;
        bool accepted;
    };
    constexpr NameRules P = NameRules::Posix;
    constexpr NameRules W = NameRules::Windows;
    const Row rows[] = {
        {"", "a.txt", W, true},
        {"lib/sub", "a.txt", W, true},
        {"lib\\sub", "a..b.txt", W, true},
        {"..", "a.txt", P, false},
        {"lib/../..", "a.txt", P, false},
        {"lib\\..\\x", "a.txt", P, false},
        {"", "..", P, false},
        {"/etc", "passwd", P, false},
        {"\\Windows", "a.txt", P, false},
        {"//server/share", "a.txt", P, false},
        {"\\\\server\\share", "a.txt", P, false},
        {"C:", "a.txt", P, false},
        {"c:/x", "a.txt", P, false},
        {"", "a.txt:stream", W, false},
        {"", "a.txt:stream", P, true},
        {"lib//x", "a.txt", P, false},
        {"lib/", "a.txt", P, false},
        {"", "", P, false},
        {"lib", std::string("a\0b", 3), P, false},
        {"", "a/.", P, false},
        {"lib/./x", "a.txt", P, false},
        {"lib/.. ", "a.txt", P, false},
        {"...", "a.txt", P, false},
        {"lib", " ", P, false},
        {"lib/.x", "..a", P, true},
        // Device names open the device on Windows, with any extension and in any case.
        {"", "CON", W, false},
        {"lib", "nul.txt", W, false},
        {"Aux", "a.txt", W, false},
        {"lib", "com1 .log", W, false},
        {"lib", "LPT\u00b9", W, false},
        {"", "CONOUT$", W, false},
        {"", "nul.txt", P, true},
        {"lib", "console.txt", W, true},
        {"lib", "com10", W, true},
        {"lib", "xnul", W, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path + " | " + r.name);
        if (r.accepted) {
            EXPECT_NO_THROW(checkEntryPath(entry(r.path, r.name), r.rules));
        } else {
            try {
                checkEntryPath(entry(r.path, r.name), r.rules);
                ADD_FAILURE() << "accepted";
            } catch (const AppException& e) {
                EXPECT_NE(std::string(e.what()).find("Güvenli olmayan dosya yolu reddedildi: "),
                          std::string::npos);
            }
        }
    }
}

TEST(EntryChecks, OnlyHttpAndHttpsUrls) {
    const std::pair<std::string, bool> rows[] = {
        {"https://h.example/app/a.txt", true},
        {"http://h.example:8080/a%20b.txt", true},
        {"HTTPS://h.example/a b.txt", true},
        {"file:///etc/passwd", false},
        {"ftp://h.example/a", false},
        {"/relative/a.txt", false},
        {"https:///nohost", false},
        {"", false},
    };
    for (const auto& [url, accepted] : rows) {
        SCOPED_TRACE(url);
        if (accepted)
            EXPECT_NO_THROW(checkEntryUrl(entry("", "a", url)));
        else
            EXPECT_THROW(checkEntryUrl(entry("", "a", url)), AppException);
    }
}

TEST(ManifestBody, CharsetRules) {
    const QByteArray utf8 = "{\"n\":\"Ürün\"}";
    const QByteArray latin1 = QString::fromUtf8(utf8).toLatin1();
    const QString text = QString::fromUtf8(utf8);
    const QString utf8ReadAsLatin1 = QString::fromLatin1(utf8);
    struct Row {
        QByteArray contentType, body;
        QString expected;
    };
    const Row rows[] = {
        {"application/json", utf8, text},
        {"Application/JSON", utf8, text},
        {"application/json; charset=utf-8", utf8, text},
        {"text/plain;charset=\"UTF-8\"", utf8, text},
        {"text/plain; Charset=ISO-8859-1", latin1, text},
        {"application/json; charset=iso-8859-1", latin1, text},
        {"text/plain", utf8, utf8ReadAsLatin1},
        {"", utf8, utf8ReadAsLatin1},
        {"application/json; charset=no-such-set", utf8, utf8ReadAsLatin1},
        {"application/json; charset=System", utf8, utf8ReadAsLatin1},
        {"application/octet-stream", utf8, utf8ReadAsLatin1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.contentType.toStdString());
        EXPECT_EQ(decodeManifestBody(r.body, r.contentType), r.expected);
    }
    // Bytes that are not valid in the chosen set fail, including a sequence cut off at the end.
    EXPECT_THROW(decodeManifestBody(latin1, "application/json"), AppException);
    EXPECT_THROW(decodeManifestBody(utf8.left(utf8.indexOf('\xc3') + 1), "application/json"),
                 AppException);
}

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
