// Any argument list (NUL-separated): the option parser never fails and keeps its promises about
// the patterns it returns.
#include "generator_args.h"

#include <cstdint>
#include <cstdlib>

#include <QString>
#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList arguments = text.split(QChar(u'\0'));
    const GeneratorArgs args = GeneratorArgs::parse(arguments);
    for (const QString& pattern : args.ignorePatterns) {
        if (pattern.isEmpty() || pattern != pattern.trimmed() || pattern.contains(u','))
            std::abort();
    }
    // Every command comes verbatim from the element after a "--run".
    for (const QString& command : args.runCommands) {
        if (!arguments.contains(command))
            std::abort();
    }
    if (!arguments.contains(QStringLiteral("--output")) &&
        args.output != QStringLiteral("files.json"))
        std::abort();
    return 0;
}
