/*
 * Parses the generator's command line in one pass. Flags set booleans, value options take the next
 * argument, and anything else is skipped, so parsing never throws. The base URL starts from the
 * build's configured default and loses one trailing slash, whichever way it was set.
 */
#include "generator_args.h"

#include "product_config.h"

GeneratorArgs GeneratorArgs::parse(const QStringList& arguments) {
    GeneratorArgs args;
    args.baseUrl = QStringLiteral(PELVORO_DOWNLOAD_BASE_URL);
    if (args.baseUrl.endsWith(u'/'))
        args.baseUrl.chop(1);

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        if (option == u"--help" || option == u"-h") {
            args.showHelp = true;
            continue;
        }
        if (option == u"--no-hash") {
            args.hashFiles = false;
            continue;
        }
        const bool takesValue = option == u"--ignore" || option == u"--output" ||
                                option == u"--base-url" || option == u"--run" || option == u"--os";
        // The mode flags, stray values and unknown options (also "--os=x") are all skipped.
        if (!takesValue)
            continue;
        // An option at the very end with no value ends the scan and leaves its field at the
        // default.
        if (i + 1 >= arguments.size())
            break;
        const QString& value = arguments[++i];
        if (option == u"--ignore") {
            // "a, ,b" gives "a" and "b"; the blank middle piece is dropped.
            for (const QString& piece : value.split(u',')) {
                const QString trimmed = piece.trimmed();
                if (!trimmed.isEmpty())
                    args.ignorePatterns.append(trimmed);
            }
        } else if (option == u"--output") {
            args.output = value;
        } else if (option == u"--base-url") {
            args.baseUrl = value;
            if (args.baseUrl.endsWith(u'/'))
                args.baseUrl.chop(1);
        } else if (option == u"--run") {
            args.runCommands.append(value);
        } else {
            // Only --os reaches this branch.
            args.osLabel = value;
        }
    }
    return args;
}
