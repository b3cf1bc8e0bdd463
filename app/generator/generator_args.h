#pragma once

#include <optional>

#include <QString>
#include <QStringList>

// The generator's options, read once from the command line.
struct GeneratorArgs {
    // As given, trimmed and without empty pieces; the matcher normalises its own copy.
    QStringList ignorePatterns;
    QString output = QStringLiteral("files.json");
    // Prefix of every file URL, without one trailing "/".
    QString baseUrl;
    QStringList runCommands;
    // Absent means the run's default label.
    std::optional<QString> osLabel;
    // Whether each entry carries the SHA-256 of the file; off with --no-hash.
    bool hashFiles = true;
    // --help or -h: print the usage text and write nothing.
    bool showHelp = false;

    // Scans the whole argument list (mode flag included). Never fails: unknown elements are
    // skipped and an option without its value is dropped.
    static GeneratorArgs parse(const QStringList& arguments);
};
