/*
 * Drives the generator mode: parses the options, prints a header, and walks the release root. For
 * each file not left out, it builds a manifest entry (size, optional hash, name, folder, URL) and
 * prints one line. writeManifest serialises the entries, and QSaveFile writes them; the summary is
 * printed only after that write succeeds. Every failure is a GeneratorError thrown out of
 * runGenerator, so then nothing is written and no summary appears.
 */
#include "generator_run.h"

#include "control_characters.h"
#include "engine_names.h"
#include "file_digest.h"
#include "format_size.h"
#include "generator_args.h"
#include "generator_error.h"
#include "ignore_matcher.h"
#include "manifest.h"
#include "release_walk.h"

#include <array>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include <QSaveFile>

#include "product_config.h"

namespace fs = std::filesystem;

namespace {

// 256 KiB, allocated once on the heap and reused for every file's hash.
constexpr std::size_t kReadBufferSize = 256 * 1024;

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Built from the UTF-16 text, so the std::filesystem path is converted from Unicode rather than
// from an 8-bit string.
fs::path toPath(const QString& text) {
    return fs::path(text.toStdU16String());
}

void printHeader(std::ostream& out, const GeneratorArgs& args, const std::string& root,
                 const std::string& osLabel) {
    out << "\n"
        << "╔══════════════════════════════════════════════╗\n"
        << "║   Pelvoro Updater — JSON Generator           ║\n"
        << "╚══════════════════════════════════════════════╝\n"
        << "\n"
        << "  Root dir : " << root << "\n"
        << "  OS label : " << osLabel << "\n"
        << "  Base URL : " << utf8(args.baseUrl) << "\n"
        << "  Output   : " << utf8(args.output) << "\n";
    if (!args.ignorePatterns.isEmpty())
        out << "  Ignoring : " << utf8(args.ignorePatterns.join(QStringLiteral(", "))) << "\n";
    if (!args.runCommands.isEmpty())
        out << "  Commands : " << utf8(args.runCommands.join(QStringLiteral(" | "))) << "\n";
    out << "\n";
}

void writeOutput(const QString& output, const std::string& text) {
    const fs::path target = toPath(output);
    const fs::path parent = target.parent_path();
    std::error_code error;
    // A missing output folder is created first, e.g. "out/files.json" creates "out"; a bare name
    // has an empty parent and needs nothing.
    if (!parent.empty() && !fs::is_directory(parent, error)) {
        fs::create_directories(parent, error);
        if (error)
            throw GeneratorError("cannot create folder \"" +
                                 displayPath(utf8(QString::fromStdU16String(parent.u16string()))) +
                                 "\": " + error.message());
    }
    // The target is replaced only by the final rename, so a failure leaves it as it was.
    QSaveFile file(output);
    // Reports the output as given and QSaveFile's own reason for whichever step failed.
    const auto fail = [&] {
        throw GeneratorError("cannot write \"" + utf8(output) + "\": " + utf8(file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    // A short write counts as a failure; without commit the temporary file is discarded and the
    // target stays untouched.
    if (file.write(text.data(), static_cast<qint64>(text.size())) !=
        static_cast<qint64>(text.size()))
        fail();
    if (!file.commit())
        fail();
}

} // namespace

// The help text; PELVORO_DOWNLOAD_BASE_URL is joined in at compile time as an adjacent string
// literal.
std::string generatorUsage() {
    return "Usage: velmorant_updater --generate [options]\n"
           "\n"
           "Writes the update manifest of the release folder that is the current directory.\n"
           "\n"
           "Options (each value is the next argument):\n"
           "  --ignore <patterns>  leave out matching files; patterns separated by \",\";\n"
           "                       \"*\" and \"?\" never cross \"/\", a leading \"**/\" tests\n"
           "                       every folder (repeatable)\n"
           "  --output <path>      manifest file to write (default: files.json)\n"
           "  --base-url <url>     prefix of every file URL (default: " PELVORO_DOWNLOAD_BASE_URL
           ")\n"
           "  --run <command>      add a command to the manifest's runCommands (repeatable)\n"
           "  --os <label>         OS label of the manifest (default: windows)\n"
           "  --no-hash            leave out the files' sha256 (faster on large releases)\n"
           "  -h, --help           show this text\n"
           "\n"
           "Always left out: the updater's own names at the top of the release, \"updater.log\"\n"
           "(its session log) and the folder \".updater\" (its part files, index and lock), in\n"
           "any letter case when the OS label is windows. The updater refuses a manifest that\n"
           "lists them.\n"
           "A file whose path holds a control character (a line break, say) stops the run.\n";
}

int runGenerator(const QStringList& arguments, std::ostream& out) {
    const GeneratorArgs args = GeneratorArgs::parse(arguments);
    // --help returns before the matcher, the walk or any write, so only the usage text is printed.
    if (args.showHelp) {
        out << generatorUsage();
        return 0;
    }
    const IgnoreMatcher matcher(args.ignorePatterns);
    // Without --os the label is "windows", which also selects the Windows name rules below.
    const std::string osLabel = utf8(args.osLabel.value_or(QStringLiteral("windows")));
    const std::string root = currentReleaseRoot();

    printHeader(out, args, displayPath(root), osLabel);

    std::vector<ReleaseFile> files = listReleaseFiles(root);
    // Walk paths use "/", so "out\files.json" becomes "out/files.json" before it is compared,
    // letting an earlier manifest inside the release be skipped.
    QString earlierManifest = args.output;
    earlierManifest.replace(u'\\', u'/');
    const std::string earlierManifestPath = utf8(earlierManifest);
    const std::string baseUrl = utf8(args.baseUrl);

    // One buffer for the whole run: memory stays flat however large the files are.
    const auto buffer = std::make_unique<std::array<char, kReadBufferSize>>();
    std::vector<FileEntry> entries;
    entries.reserve(files.size());
    int added = 0;
    int ignored = 0;
    const NameRules rules = osLabel == "windows" ? NameRules::Windows : NameRules::Posix;
    for (const ReleaseFile& file : files) {
        // An earlier manifest is left out without a SKIP line but is still counted as ignored.
        if (file.relativePath == earlierManifestPath) {
            ++ignored;
            continue;
        }
        // The updater would refuse a manifest that lists these; a release folder where the
        // updater ran holds them.
        if (isEngineOwnPath(file.relativePath, rules) ||
            (!matcher.patterns().isEmpty() &&
             matcher.matches(QString::fromStdString(file.relativePath)))) {
            out << "  SKIP  " << displayPath(file.relativePath) << "\n";
            ++ignored;
            continue;
        }
        // Only kept files are checked for control characters; a skipped one does not stop the run.
        if (firstControlCharacter(file.relativePath)) {
            throw GeneratorError("file name holds a control character: \"" +
                                 displayPath(root + '/' + file.diskPath()) + "\"");
        }
        FileEntry entry;
        if (args.hashFiles) {
            // With hashing, the size is the one taken from the opened file, not the walk's, so
            // entry size and hash describe the same content even if the file changed after the
            // walk.
            FileDigest digest = digestFile(root + '/' + file.diskPath(), *buffer);
            entry.fileSize = digest.size;
            entry.sha256 = std::move(digest.sha256);
        } else {
            // Without hashing, the walk's size is used as it stands.
            entry.fileSize = file.size;
        }
        // "bin/tool.exe" gives name "tool.exe" and path "bin"; a top-level file leaves path unset.
        const std::size_t slash = file.relativePath.rfind('/');
        if (slash == std::string::npos) {
            entry.name = file.relativePath;
        } else {
            entry.name = file.relativePath.substr(slash + 1);
            entry.path = file.relativePath.substr(0, slash);
        }
        // The URL keeps the folders: base "B" and "bin/a.dll" give "B/bin/a.dll".
        entry.url = baseUrl + "/" + file.relativePath;
        out << "  ADD   " << file.relativePath << "  (" << utf8(formatSize(entry.fileSize))
            << ")\n";
        entries.push_back(std::move(entry));
        ++added;
    }
    // The walk's list is no longer needed; its memory serves the document instead.
    files = std::vector<ReleaseFile>();

    // Commands keep the order they were given in.
    std::vector<std::string> runCommands;
    for (const QString& command : args.runCommands)
        runCommands.push_back(utf8(command));
    // The summary follows the write, so that a run that fails there prints none either.
    writeOutput(args.output, writeManifest(osLabel, entries, runCommands));

    out << "\n"
        << "  Scanned : " << added << " file(s)\n"
        << "  Ignored : " << ignored << " file(s)\n"
        << "\n"
        << "  ✓ Written → " << utf8(args.output) << "\n"
        << "\n";
    out.flush();
    return 0;
}
