// Checks made on a manifest entry (and an archive member) before anything is written for it.
#include "app_exception.h"
#include "entry_checks.h"

#include <gtest/gtest.h>

namespace {

// Only name, path and url are set. The default URL is https, so rows that test paths do not fail
// on the URL.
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
    // Posix and Windows rules differ on colons, device names, case and trailing dots or blanks, so
    // each row names the rules it is checked under.
    constexpr NameRules P = NameRules::Posix;
    constexpr NameRules W = NameRules::Windows;
    // Refused rows: parent or "." components, absolute, drive or UNC roots, empty components, a
    // trailing "/", empty or blank names, embedded NUL, all-dot or dot-and-blank components, and
    // control characters, including C1 U+0085. A colon is refused only under Windows rules. Device
    // names are refused only there, whatever their case or extension, with a blank before the
    // extension or a superscript digit; COM10, console.txt and xnul are not device names.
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
        // Control characters would break or forge a log line.
        {"lib", "a\nb.txt", P, false},
        {"li\tb", "a.txt", W, false},
        {"", "a\x7f", P, false},
        {"", "a\xc2\x85", P, false},
        {"", "a\xc2\xa0.txt", P, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path + " | " + r.name);
        if (r.accepted) {
            // A dot inside a name ("a..b.txt", "..a") or at the start of a folder name is fine.
            EXPECT_NO_THROW(checkEntryPath(entry(r.path, r.name), r.rules));
        } else {
            try {
                checkEntryPath(entry(r.path, r.name), r.rules);
                // Reached only if nothing was thrown; any exception other than AppException ends
                // the test as an error.
                ADD_FAILURE() << "accepted";
            } catch (const AppException& e) {
                // Every refusal starts with the same fixed prefix.
                EXPECT_NE(std::string(e.what()).find("Güvenli olmayan dosya yolu reddedildi: "),
                          std::string::npos);
            }
        }
    }
}

// The scheme is matched without regard to case, percent escapes and spaces pass, and an empty host
// or string is refused.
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

TEST(EntryChecks, MessagesStayOnOneLine) {
    try {
        checkEntryPath(entry("a\nINFO", "b\r\xc2\x9b.txt"), NameRules::Posix);
        FAIL() << "accepted";
    } catch (const AppException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Güvenli olmayan dosya yolu reddedildi: b\\x0D\\u009B.txt (path: \"a\\x0AINFO\", "
                  "denetim karakteri içeriyor). Dosyalar çalışma klasörünün dışına yazılamaz.");
    }
}

// Reserved are only updater.log and .updater at the top level, as a name or as the first path
// component. Windows rules fold case and ignore trailing dots and blanks, while Posix rules match
// exactly. The same names deeper in the tree pass.
TEST(EntryChecks, TheEngineOwnNamesAreRefused) {
    struct Row {
        std::string path, name;
        NameRules rules;
        bool accepted;
    };
    constexpr NameRules P = NameRules::Posix;
    constexpr NameRules W = NameRules::Windows;
    const Row rows[] = {
        {"", "updater.log", P, false},     {"", "Updater.LOG", P, true},
        {"", "Updater.LOG", W, false},     {"", "updater.log. ", W, false},
        {"updater.log", "x", P, false},    {".updater", "a.part", P, false},
        {".updater/index", "x", P, false}, {"", ".updater", P, false},
        {".UPDATER", "lock", W, false},    {".UPDATER", "lock", P, true},
        {".updater.", "lock", W, false},   {"", "updater.log.1", P, true},
        {"logs", "updater.log", P, true},  {"sub/.updater", "x", W, true},
        {"", "updater", P, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path + " | " + r.name);
        // Stays as the sentinel when no exception is thrown, so a single EXPECT_EQ covers both
        // outcomes.
        std::string message = "<accepted>";
        try {
            checkEntryPath(entry(r.path, r.name), r.rules);
        } catch (const AppException& e) {
            message = e.what();
        }
        // The refusal echoes the raw name and path as given.
        EXPECT_EQ(message, r.accepted ? "<accepted>"
                                      : "Güncelleyiciye ayrılmış ad reddedildi: " + r.name +
                                            " (path: \"" + r.path +
                                            "\"). Oturum günlüğü (updater.log) ve .updater "
                                            "klasörü güncelleyicinin kendi dosyalarıdır.");
    }
}
