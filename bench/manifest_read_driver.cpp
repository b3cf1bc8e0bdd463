// Reads one manifest file the way the update run does and prints what that cost. The file's bytes
// stand for the response body: they go through the body decoding (as application/json) and the
// reader, then the body is dropped, as in the run. Prints one line:
//   entries <count or "none"> seconds <decoding and reading> peak_kib <VmHWM>
//
//   manifest_read_driver FILE LABEL [--whole]
// --whole takes the earlier way for comparison: the body decoded to UTF-16 and back, and the
// whole document read into records before the label's entry is picked.
#include "manifest.h"
#include "manifest_body.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

long peakKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

std::optional<std::vector<FileEntry>> readWhole(QByteArray& body, const std::string& label) {
    std::string text = decodeManifestBody(body, "application/json").toStdString();
    body = QByteArray();
    RootContext root = readManifest(text);
    for (OsFiles& os : root.osFileList) {
        if (os.os == label)
            return std::move(os.fileList);
    }
    return std::nullopt;
}

std::optional<std::vector<FileEntry>> readStreaming(QByteArray& body, const std::string& label) {
    const QByteArray text = decodeManifestBodyUtf8(std::move(body), "application/json");
    return readManifestFor(
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())), label,
        NameRules::Windows);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE LABEL [--whole]\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    QByteArray body = file.readAll();
    file.close();
    const bool whole = argc > 3 && std::strcmp(argv[3], "--whole") == 0;

    QElapsedTimer clock;
    clock.start();
    const std::optional<std::vector<FileEntry>> files =
        whole ? readWhole(body, argv[2]) : readStreaming(body, argv[2]);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::printf("entries %s seconds %.3f peak_kib %ld\n",
                files ? std::to_string(files->size()).c_str() : "none", seconds, peakKib());
    return 0;
}
