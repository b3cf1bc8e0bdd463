/*
 * Tests replaceFileWaiting, which puts a ".part" file in place of its target and reports its
 * progress through hooks. Each test works in a fresh Folder, holds the target open in some way,
 * then calls the function. It checks the return code, the file contents and what the Recorder saw:
 * how many pause calls came, the order of the steps and the last aside name. The cases are a free
 * target replaced at once, a holder released during the wait, a running program moved aside to
 * ".old" or ".old2", and a target that can be neither replaced nor moved.
 */
#include "file_replace.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A fresh folder under the temporary folder, removed with its files at the end.
class Folder {
public:
    // The folder is named from the process id and the tick count, for example
    // "file_replace_1234_5678", so separate runs do not share a folder.
    Folder() {
        wchar_t base[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, base);
        m_path = std::wstring(base) + L"file_replace_" + std::to_wstring(GetCurrentProcessId()) +
                 L"_" + std::to_wstring(GetTickCount64());
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    // Deletes only the files directly inside, then the folder itself. The "." and ".." entries
    // cannot be deleted as files and are passed over.
    ~Folder() {
        WIN32_FIND_DATAW entry;
        HANDLE find = FindFirstFileW((m_path + L"\\*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileW((m_path + L"\\" + entry.cFileName).c_str());
            } while (FindNextFileW(find, &entry));
            FindClose(find);
        }
        RemoveDirectoryW(m_path.c_str());
    }
    std::wstring file(const wchar_t* name) const { return m_path + L"\\" + name; }

private:
    std::wstring m_path;
};

void write(const std::wstring& path, const std::string& bytes) {
    // Binary mode keeps the bytes as given. The temporary stream closes at the end of the
    // statement, so the file is complete before it is used.
    std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
}

std::string read(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    // A missing file reads as an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Opens `path` as another program reading it would: without delete sharing.
HANDLE holdWithoutDeleteSharing(const std::wstring& path) {
    // Shares read access only, so while this handle is open the file can be read but not deleted
    // or renamed.
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

struct Recorder {
    std::vector<FileReplaceStep> steps;
    std::wstring aside;
    int pauses = 0;
    std::function<void()> atSecondPause;
    // The returned hooks capture this Recorder, so it must outlive the replace call.
    FileReplaceHooks hooks() {
        FileReplaceHooks hooks;
        hooks.pause = [this](int) {
            // Counts every pause and runs atSecondPause once, on the second pause.
            if (++pauses == 2 && atSecondPause)
                atSecondPause();
        };
        hooks.step = [this](FileReplaceStep step, const std::wstring& asideName, int) {
            steps.push_back(step);
            // Keeps the last non-empty aside name, since some steps report none.
            if (!asideName.empty())
                aside = asideName;
        };
        return hooks;
    }
};

} // namespace

TEST(FileReplace, ReplacesAFileNotInUseAtOnce) {
    Folder folder;
    write(folder.file(L"a.dat"), "old");
    write(folder.file(L"a.dat.part"), "new");
    Recorder recorder;
    EXPECT_EQ(
        replaceFileWaiting(folder.file(L"a.dat.part"), folder.file(L"a.dat"), recorder.hooks()),
        static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(read(folder.file(L"a.dat")), "new");
    EXPECT_FALSE(exists(folder.file(L"a.dat.part")));
    // A target that nobody holds is replaced with no step reported and no pause.
    EXPECT_TRUE(recorder.steps.empty());
    EXPECT_EQ(recorder.pauses, 0);
}

TEST(FileReplace, WaitsForAFileHeldOpenUntilItIsReleased) {
    Folder folder;
    write(folder.file(L"core.dat"), "old");
    write(folder.file(L"core.dat.part"), "new");
    HANDLE held = holdWithoutDeleteSharing(folder.file(L"core.dat"));
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Recorder recorder;
    // Releasing the holder during the second pause lets the next attempt succeed, so exactly two
    // pauses are seen.
    recorder.atSecondPause = [&] {
        CloseHandle(held);
    };
    EXPECT_EQ(replaceFileWaiting(folder.file(L"core.dat.part"), folder.file(L"core.dat"),
                                 recorder.hooks()),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(read(folder.file(L"core.dat")), "new");
    EXPECT_EQ(recorder.steps,
              (std::vector{FileReplaceStep::Waiting, FileReplaceStep::ReplacedAfterWait}));
    EXPECT_EQ(recorder.pauses, 2);
    // The target was never moved aside, so no ".old" file is left behind.
    EXPECT_FALSE(exists(folder.file(L"core.dat.old")));
}

TEST(FileReplace, MovesARunningProgramAsideAndPutsTheNewOneInPlace) {
    Folder folder;
    // A running program: a copy of a helper that waits, started from the target's own file.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring helper(self);
    // hold_open.exe sits beside this test executable. A copy of it, run from the target's own
    // path, keeps that file in use as a running program.
    helper = helper.substr(0, helper.find_last_of(L'\\')) + L"\\hold_open.exe";
    const std::wstring program = folder.file(L"pelvoro2.exe");
    ASSERT_TRUE(CopyFileW(helper.c_str(), program.c_str(), FALSE));
    write(folder.file(L"dummy.txt"), "x");
    std::wstring commandLine = L"\"" + program + L"\" \"" + folder.file(L"dummy.txt") + L"\" 20000";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                               CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process));
    // Gives the started copy time to run before the replace is tried.
    Sleep(500);
    write(folder.file(L"pelvoro2.exe.part"), "new version");

    Recorder recorder;
    const DWORD result =
        replaceFileWaiting(folder.file(L"pelvoro2.exe.part"), program, recorder.hooks());
    // The helper is ended only after the call, so it runs for the whole replace.
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    EXPECT_EQ(result, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(read(program), "new version");
    EXPECT_EQ(recorder.steps, (std::vector{FileReplaceStep::Waiting, FileReplaceStep::MovedAside,
                                           FileReplaceStep::ReplacedAfterMove}));
    EXPECT_EQ(recorder.pauses, 7); // the whole bounded wait
    EXPECT_EQ(recorder.aside, program + L".old");
    // The moved-aside file is the running program, identical to the helper it was copied from.
    EXPECT_EQ(read(program + L".old"), read(helper));
}

TEST(FileReplace, TakesTheNextAsideNameWhileAnOlderOneIsStillInUse) {
    Folder folder;
    write(folder.file(L"a.dat"), "current");
    write(folder.file(L"a.dat.old"), "older, still open");
    write(folder.file(L"a.dat.part"), "new");
    // The existing ".old" is held without delete sharing, so it cannot be used again as the aside
    // name.
    HANDLE older = holdWithoutDeleteSharing(folder.file(L"a.dat.old"));
    // The current file is in use in a way that still lets it be renamed.
    HANDLE current = CreateFileW(folder.file(L"a.dat").c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(older, INVALID_HANDLE_VALUE);
    ASSERT_NE(current, INVALID_HANDLE_VALUE);
    Recorder recorder;
    const DWORD result =
        replaceFileWaiting(folder.file(L"a.dat.part"), folder.file(L"a.dat"), recorder.hooks());
    CloseHandle(current);
    CloseHandle(older);
    // If the file system replaced the target outright, no step is reported and the aside naming
    // cannot be checked.
    if (recorder.steps.empty()) {
        // This file system lets an open file with delete sharing be replaced outright.
        EXPECT_EQ(result, static_cast<DWORD>(ERROR_SUCCESS));
        GTEST_SKIP() << "the target was replaced without waiting";
    }
    EXPECT_EQ(result, static_cast<DWORD>(ERROR_SUCCESS));
    // With ".old" taken, the next aside name is ".old2", and the older file keeps its contents.
    EXPECT_EQ(recorder.aside, folder.file(L"a.dat.old2"));
    EXPECT_EQ(read(folder.file(L"a.dat.old")), "older, still open");
    EXPECT_EQ(read(folder.file(L"a.dat.old2")), "current");
    EXPECT_EQ(read(folder.file(L"a.dat")), "new");
}

TEST(FileReplace, FailsAndKeepsBothFilesWhenTheTargetCannotBeMovedEither) {
    Folder folder;
    write(folder.file(L"a.dat"), "old");
    write(folder.file(L"a.dat.part"), "new");
    HANDLE held = holdWithoutDeleteSharing(folder.file(L"a.dat"));
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Recorder recorder;
    const DWORD result =
        replaceFileWaiting(folder.file(L"a.dat.part"), folder.file(L"a.dat"), recorder.hooks());
    CloseHandle(held);
    EXPECT_NE(result, static_cast<DWORD>(ERROR_SUCCESS));
    // Waiting is the only step: after the whole bounded wait of 7 pauses the target still could
    // not be moved aside, and the error code is returned.
    EXPECT_EQ(recorder.steps, std::vector{FileReplaceStep::Waiting});
    EXPECT_EQ(recorder.pauses, 7);
    // Neither file was changed: the target keeps "old" and the part keeps "new".
    EXPECT_EQ(read(folder.file(L"a.dat")), "old");
    EXPECT_EQ(read(folder.file(L"a.dat.part")), "new");
}
