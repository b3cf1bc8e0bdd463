#include "ignore_matcher.h"

#include <gtest/gtest.h>

TEST(IgnoreMatcher, Normalise) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"bin\\tmp", "bin/tmp"},
        {"  *.log \t", "*.log"},
        {"\\build\\", "/build/"},
        {" /a/ ", "/a/"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IgnoreMatcher::normalise(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

TEST(IgnoreMatcher, GlobMatchIsAnchoredToTheWholeText) {
    EXPECT_TRUE(IgnoreMatcher::globMatch("*.log", "app.log"));
    // A "$" anchor would accept a trailing line feed.
    EXPECT_FALSE(IgnoreMatcher::globMatch("*.log", "app.log\n"));
    EXPECT_FALSE(IgnoreMatcher::globMatch("*.log", "x/app.log"));
    EXPECT_FALSE(IgnoreMatcher::globMatch("a.b", "axb"));
    EXPECT_TRUE(IgnoreMatcher::globMatch("", ""));
    EXPECT_FALSE(IgnoreMatcher::globMatch("", "a"));
}

TEST(IgnoreMatcher, MatchTable) {
    const struct {
        QStringList patterns;
        const char* path;
        bool ignored;
    } cases[] = {
        {{}, "a.txt", false},
        {{}, "", false},
        // Base-name wildcards.
        {{"*.log"}, "app.log", true},
        {{"*.log"}, "logs/old/app.log", true},
        {{"*.log"}, "app.log.1", false},
        {{"*.log"}, "app.log\n", false},
        {{"*.log"}, "logs.log/readme", false},
        {{"?.txt"}, "a/b.txt", true},
        {{"?.txt"}, "ab.txt", false},
        {{"?.txt"}, ".txt", false},
        // A "/" makes the whole path the subject; stars stay inside one component.
        {{"logs/*.log"}, "logs/a.log", true},
        {{"logs/*.log"}, "x/logs/a.log", false},
        {{"logs/*.log"}, "logs/old/a.log", false},
        {{"a/**/b"}, "a/x/b", true},
        {{"a/**/b"}, "a/x/y/b", false},
        // Leading "**/": base name, then every component.
        {{"**/*.tmp"}, "a.tmp", true},
        {{"**/*.tmp"}, "x/y/a.tmp", true},
        {{"**/*.tmp"}, "cache.tmp/data.bin", true},
        {{"**/*.tmp"}, "a.tmpx", false},
        {{"**/cache"}, "cache", true},
        {{"**/cache"}, "a/cache/b.bin", true},
        {{"**/cache"}, "a/cached/b.bin", false},
        {{"**/cache"}, "cache.txt", false},
        {{"**/a/b"}, "a/b", false},
        {{"**/"}, "a.txt", false},
        {{"*"}, "x/y/z.bin", true},
        {{"**"}, "a", true},
        {{"a**b"}, "axxb", true},
        {{"a**b"}, "ax/xb", false},
        // Literal patterns: a component anywhere, the whole path or a folder from the root.
        {{"build"}, "build", true},
        {{"build"}, "build/x.dll", true},
        {{"build"}, "src/build/x.dll", true},
        {{"build"}, "rebuild/x.dll", false},
        {{"build"}, "build.txt", false},
        {{"build/"}, "src/build/x.dll", true},
        {{"/build"}, "src/build/x.dll", true},
        {{"/build"}, "rebuild/x.dll", false},
        {{"build/"}, "build.txt", false},
        {{"Build"}, "build/x.dll", false},
        {{"docs/api"}, "docs/api", true},
        {{"docs/api"}, "docs/api/v1/index.html", true},
        {{"docs/api"}, "x/docs/api/y", false},
        {{"docs/api"}, "docs/apix", false},
        // Component with every "/" removed: "a/b" also names a component "ab".
        {{"a/b"}, "x/ab/y", true},
        {{"file[1].txt"}, "sub/file[1].txt", true},
        {{"file[1].txt"}, "file1.txt", false},
        {{"a.b"}, "axb", false},
        // Regular-expression characters are ordinary in wildcard patterns.
        {{"a+b?.txt"}, "a+bc.txt", true},
        {{"a+b?.txt"}, "aab1.txt", false},
        {{"(x)|*"}, "(x)|y", true},
        {{"(x)|*"}, "x", false},
        {{"*$"}, "price$", true},
        {{"*$"}, "price", false},
        {{"^*"}, "^a", true},
        {{"[ab]*"}, "a", false},
        {{"[ab]*"}, "[ab]x", true},
        // "\" in patterns and paths is a separator.
        {{"bin\\tmp"}, "bin/tmp/x.bin", true},
        {{"logs/*.log"}, "logs\\a.log", true},
        {{"build"}, "src\\build\\x.dll", true},
        // Patterns that can never match a relative path.
        {{"*/"}, "a/b", false},
        {{"*/"}, "a", false},
        {{"/bin/*.dll"}, "bin/a.dll", false},
        // Surrounding blanks are not part of the pattern; surrogate pairs stay whole.
        {{"  *.log  "}, "a.log", true},
        {{"😀*.txt"}, "x/😀 ğüşİ.txt", true},
        {{"ğ?ş"}, "ğüş", true},
        // Any pattern of several may match.
        {{"x", "docs", "*.log"}, "a/b.log", true},
        {{"x", "docs"}, "a/b.log", false},
    };
    for (const auto& c : cases) {
        const IgnoreMatcher matcher(c.patterns);
        EXPECT_EQ(matcher.matches(QString::fromUtf8(c.path)), c.ignored)
            << "patterns: " << c.patterns.join(" ").toStdString() << " path: " << c.path;
    }
}

TEST(IgnoreMatcher, KeepsNormalisedPatternsInOrder) {
    const IgnoreMatcher matcher({" b\\c ", "a"});
    EXPECT_EQ(matcher.patterns(), QStringList({"b/c", "a"}));
}

TEST(IgnoreMatcher, LongStarRunsStillMatch) {
    // A run of stars means one star. Written out star by star, this pair made the expression
    // engine give up and report no match.
    const QString pattern =
        QString(13, u'*') + QStringLiteral("x*") + QString(10, u',') + QString(8, u'*');
    const QString text = QString(17, u'*') + QStringLiteral("x*") + QString(10, u',') +
                         QString(8, u'*') + QStringLiteral("y") + QString(12, u'*') +
                         QStringLiteral("x*,,");
    EXPECT_TRUE(IgnoreMatcher::globMatch(pattern, text));
    EXPECT_FALSE(IgnoreMatcher::globMatch(pattern, text + QStringLiteral("/")));
}
