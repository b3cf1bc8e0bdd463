/*
 * Checks GeneratorArgs::parse against a table in which each case gives arguments and a lambda that
 * edits a default record into the expected one. The cases pin how values are taken: an option
 * consumes the next element whatever it looks like, a trailing option without a value is dropped,
 * the last --output, --os and --base-url win, and joined or differently cased elements are
 * ignored.
 */
#include "generator_args.h"

#include "product_config.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* name;
    QStringList arguments;
    // Applied to the defaults to give the expected record.
    std::function<void(GeneratorArgs&)> expect;
};

// The defaults, with the base URL set to the build's configured value, which parse uses when no
// --base-url is given.
GeneratorArgs defaults() {
    GeneratorArgs args;
    args.baseUrl = QStringLiteral(PELVORO_DOWNLOAD_BASE_URL);
    return args;
}

// Compares the seven fields the parser fills; any field not listed here goes unchecked.
void expectSame(const GeneratorArgs& actual, const GeneratorArgs& expected) {
    EXPECT_EQ(actual.ignorePatterns, expected.ignorePatterns);
    EXPECT_EQ(actual.output, expected.output);
    EXPECT_EQ(actual.baseUrl, expected.baseUrl);
    EXPECT_EQ(actual.runCommands, expected.runCommands);
    EXPECT_EQ(actual.osLabel, expected.osLabel);
    EXPECT_EQ(actual.hashFiles, expected.hashFiles);
    EXPECT_EQ(actual.showHelp, expected.showHelp);
}

} // namespace

TEST(GeneratorArgs, DefaultBaseIsHttpsAndEndsInApp) {
    const GeneratorArgs args = GeneratorArgs::parse({});
    EXPECT_TRUE(args.baseUrl.startsWith(u"https://")) << args.baseUrl.toStdString();
    EXPECT_TRUE(args.baseUrl.endsWith(u"/app")) << args.baseUrl.toStdString();
}

TEST(GeneratorArgs, ParseTable) {
    const ParseCase cases[] = {
        {"no arguments",
         {},
         [](GeneratorArgs&) {
         }},
        {"mode flags only",
         {"--generate", "-g"},
         [](GeneratorArgs&) {
         }},
        {"ignore pieces trimmed, empty ones dropped",
         {"-g", "--ignore", " a , ,b ,, \t*.log "},
         [](GeneratorArgs& a) {
             // Pieces are split on commas and trimmed of spaces and tabs, and empty pieces vanish.
             a.ignorePatterns = {"a", "b", "*.log"};
         }},
        {"two ignore options accumulate in order",
         {"--ignore", "x,y", "-g", "--ignore", "z"},
         [](GeneratorArgs& a) {
             a.ignorePatterns = {"x", "y", "z"};
         }},
        {"ignore value made only of commas and blanks",
         {"--ignore", " , ,"},
         [](GeneratorArgs&) {
         }},
        {"run commands stay whole and untrimmed",
         {"--run", " setup.exe /S, /q ", "--run", "second"},
         [](GeneratorArgs& a) {
             // --run values are kept whole, commas and outer spaces included, and each --run adds
             // one command.
             a.runCommands = {" setup.exe /S, /q ", "second"};
         }},
        {"output as last element is dropped",
         {"-g", "--output"},
         [](GeneratorArgs&) {
         }},
        {"a value may look like an option",
         {"--output", "--os", "linux"},
         [](GeneratorArgs& a) {
             // --output takes the next element even though it names an option, so --os is used up
             // and linux is left stray.
             a.output = "--os";
         }},
        {"last output and os win",
         {"--output", "a.json", "--os", "linux", "--output", "b\\c.json", "--os", "mac"},
         [](GeneratorArgs& a) {
             a.output = "b\\c.json";
             a.osLabel = QStringLiteral("mac");
         }},
        {"base url loses one trailing slash",
         {"--base-url", "http://h/app/"},
         [](GeneratorArgs& a) {
             // Exactly one trailing slash is removed: app/ becomes app, app// becomes app/, and a
             // lone / becomes empty.
             a.baseUrl = "http://h/app";
         }},
        {"base url with two trailing slashes keeps one",
         {"--base-url", "http://h/app//"},
         [](GeneratorArgs& a) {
             a.baseUrl = "http://h/app/";
         }},
        {"base url slash alone becomes empty",
         {"--base-url", "/"},
         [](GeneratorArgs& a) {
             a.baseUrl = "";
         }},
        {"base url without slash unchanged, last wins",
         {"--base-url", "x", "--base-url", "https://h/a b?q=1"},
         [](GeneratorArgs& a) {
             a.baseUrl = "https://h/a b?q=1";
         }},
        {"joined form is a stray element",
         {"--os=linux", "--output=x.json"},
         [](GeneratorArgs&) {
         }},
        {"other letter case is not an option, its value is stray",
         {"--OUTPUT", "x.json", "--Os", "linux", "-G"},
         [](GeneratorArgs&) {
         }},
        {"empty os label is a label",
         {"--os", ""},
         [](GeneratorArgs& a) {
             a.osLabel = "";
         }},
        {"help flags",
         {"-g", "-h"},
         [](GeneratorArgs& a) {
             a.showHelp = true;
         }},
        {"help as an option's value is a value",
         {"--output", "--help"},
         [](GeneratorArgs& a) {
             a.output = "--help";
         }},
        {"no-hash",
         {"--generate", "--no-hash"},
         [](GeneratorArgs& a) {
             a.hashFiles = false;
         }},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh copy of the defaults, so one lambda's edits never reach the next
        // case.
        GeneratorArgs expected = defaults();
        c.expect(expected);
        expectSame(GeneratorArgs::parse(c.arguments), expected);
    }
}
