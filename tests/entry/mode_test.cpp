/*
 * Checks isGeneratorMode against a table of argument lists: the generator is chosen when any
 * element equals --generate or -g exactly, wherever it stands, even as another option's value;
 * other letter case, prefixes, joined values and surrounding blanks do not count.
 */
#include "app_entry.h"

#include <gtest/gtest.h>

TEST(ModeSelection, GeneratorFlagAnywhereExactAndCaseSensitive) {
    const struct {
        QStringList arguments;
        bool generator;
    } cases[] = {
        {{}, false},
        {{"--generate"}, true},
        {{"-g"}, true},
        {{"--output", "x.json", "-g"}, true},
        {{"--os", "linux", "--generate", "--run", "a"}, true},
        {{"--generate", "-g"}, true},
        // A value that happens to be the flag still selects the generator.
        {{"--output", "-g"}, true},
        {{"--GENERATE"}, false},
        {{"-G"}, false},
        {{"--gen"}, false},
        {{"-g=1"}, false},
        {{"-gx"}, false},
        {{"--generate=yes"}, false},
        {{" --generate"}, false},
        {{"-"}, false},
        {{""}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isGeneratorMode(c.arguments), c.generator) << c.arguments.join(" ").toStdString();
}
