// The host as a whole process: start-up order, exit codes, standard error and arguments.
#include "child_process.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Splits the child's output into lines and drops a trailing CR from each, so CR LF text compares
// equal to plain strings. A last line with no line end is still kept, and empty text gives no
// lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Only an exact whole-line match counts, so a line holding extra text after the wanted words does
// not match.
bool Contains(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const std::string& line : lines)
        if (line == wanted)
            return true;
    return false;
}

} // namespace

TEST(HostProcess, ViewControllerFailureReportsAndExitsOneWithoutShowing) {
    // The "host-fail" mode makes the child's view controller fail; the host must then exit with 1
    // and print the exact message.
    const ChildResult result = RunChild(L"host-fail", L"");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1u);
    // Standard error is a text stream: its line end is CR LF on Windows.
    EXPECT_EQ(result.err, "Failed to create view controller.\r\n");
    const auto lines = Lines(result.out);
    EXPECT_TRUE(Contains(lines, "view controller failed"));
    // rfind with position 0 is a prefix test: no line may start with "shown", whatever coordinates
    // follow.
    for (const std::string& line : lines)
        EXPECT_NE(line.rfind("shown", 0), 0u) << "the window was shown: " << line;
}

TEST(HostProcess, ClosingEndsEngineBeforeLoopAndExitsZero) {
    const ChildResult result = RunChild(L"host-close", L"");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.err, "");
    const auto lines = Lines(result.out);
    // Shown once, only after a frame; the engine ends inside the loop, before RunHost returns.
    std::vector<std::string> order;
    // Keeps only the milestone lines, in output order. Any "shown ..." line is reduced to "shown",
    // so its geometry does not matter; a second showing would add a second entry and fail the
    // equality.
    for (const std::string& line : lines)
        if (line.rfind("shown", 0) == 0 || line == "frame 1" || line == "engine ended" ||
            line.rfind("host returned", 0) == 0)
            order.push_back(line.rfind("shown", 0) == 0 ? "shown" : line);
    EXPECT_EQ(order,
              (std::vector<std::string>{"frame 1", "shown", "engine ended", "host returned 0"}))
        << result.out;
}

TEST(HostProcess, ShowsWindowAtLogicalOriginAndSizeAtDefaultDpi) {
    const ChildResult result = RunChild(L"host-close", L"");
    ASSERT_FALSE(result.timedOut);
    // The host is expected to show the window at 10,10 with a size of 1280 by 720; at the default
    // DPI these logical values come out unscaled.
    EXPECT_TRUE(Contains(Lines(result.out), "shown 10 10 1280 720")) << result.out;
}

TEST(HostProcess, ArgumentsArriveAsUtf8WithoutProgramName) {
    struct Case {
        const wchar_t* commandLine;
        std::vector<std::string> expected;
    };
    // Each case pairs a raw command line with the arguments it must split into. For example, "say
    // \"hi\"" gives say "hi", while a\\b keeps both backslashes because no quote follows them.
    const std::vector<Case> cases = {
        {L"", {}},
        {L"--generate -g", {"--generate", "-g"}},
        {L"\"with spaces inside\" plain", {"with spaces inside", "plain"}},
        {L"\"say \\\"hi\\\"\" a\\\\b", {"say \"hi\"", "a\\\\b"}},
        {L"\u015fi\u015f \u0130stanbul \"\u00c7a\u011f \u00f6\u00fc\"",
         {"\xc5\x9f"
          "i"
          "\xc5\x9f",
          "\xc4\xb0stanbul",
          "\xc3\x87"
          "a"
          "\xc4\x9f \xc3\xb6\xc3\xbc"}},
    };
    for (const Case& c : cases) {
        const ChildResult result = RunChild(L"host-args", c.commandLine);
        ASSERT_FALSE(result.timedOut);
        // The expected report starts with "args N", followed by one "arg [...]" line per argument
        // in its Hex form, in order.
        std::vector<std::string> expected{"args " + std::to_string(c.expected.size())};
        for (const std::string& argument : c.expected)
            expected.push_back("arg [" + Hex(argument) + "]");
        std::vector<std::string> got;
        // The "arg" prefix also matches the "args N" count line, which the expected list starts
        // with as well.
        for (const std::string& line : Lines(result.out))
            if (line.rfind("arg", 0) == 0)
                got.push_back(line);
        EXPECT_EQ(got, expected) << "command line case with " << c.expected.size() << " args";
    }
}

TEST(HostProcess, UnpairedSurrogateArgumentBecomesEmptyAndKeepsPositions) {
    std::wstring commandLine = L"first ";
    // A lone high surrogate followed by x cannot become UTF-8, so the middle argument must come
    // out empty while the first and last keep their places and the count stays 3.
    commandLine += static_cast<wchar_t>(0xD800);
    commandLine += L"x last";
    const ChildResult result = RunChild(L"host-args", commandLine);
    ASSERT_FALSE(result.timedOut);
    std::vector<std::string> got;
    for (const std::string& line : Lines(result.out))
        if (line.rfind("arg", 0) == 0)
            got.push_back(line);
    EXPECT_EQ(got, (std::vector<std::string>{"args 3", "arg [" + Hex("first") + "]", "arg []",
                                             "arg [" + Hex("last") + "]"}));
}

TEST(HostProcess, DebugConsoleTakesBothStreamsAndResyncsEngine) {
    // In "debug-console" mode both the output and the error text are expected in the child's
    // standard output, together with a line saying the engine's streams were resynced.
    const ChildResult result = RunChild(L"debug-console", L"");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u);
    const auto lines = Lines(result.out);
    EXPECT_TRUE(Contains(lines, "to standard output")) << result.out;
    EXPECT_TRUE(Contains(lines, "to standard error")) << result.out;
    EXPECT_TRUE(Contains(lines, "output streams resynced")) << result.out;
    // Nothing reached the pipes the child started with, apart from its report.
    EXPECT_EQ(result.err, "");
}
