// Stands in for the launched application: writes its working directory, its arguments and where
// its standard streams lead to the file named by $LAUNCH_RECORD_FILE, then ends.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <limits.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* recordPath = std::getenv("LAUNCH_RECORD_FILE");
    if (!recordPath)
        return 2;
    const std::string temporary = std::string(recordPath) + ".tmp";
    FILE* out = std::fopen(temporary.c_str(), "w");
    if (!out)
        return 3;
    char cwd[PATH_MAX] = {};
    std::fprintf(out, "cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    for (int i = 1; i < argc; ++i)
        std::fprintf(out, "arg=%s\n", argv[i]);
    for (int fd = 0; fd <= 2; ++fd) {
        char link[64];
        char target[PATH_MAX] = {};
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(link, target, sizeof target - 1);
        std::fprintf(out, "fd%d=%s\n", fd, n > 0 ? target : "closed");
    }
    std::fclose(out);
    // Renamed into place so that the test never reads a half-written record.
    return std::rename(temporary.c_str(), recordPath) == 0 ? 0 : 4;
}
