// The generator's release walk and file reading on Windows, against a real folder tree.
#include "generator_error.h"
#include "regular_file_reader.h"
#include "release_walk.h"
#include "windows_text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Makes a folder in the system temporary folder, named by the prefix and this process's id so that
// concurrent runs get separate trees. A failed CreateDirectoryW, for example because the folder
// already exists, is ignored and the path is returned anyway.
std::wstring tempFolder(const wchar_t* name) {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    std::wstring folder = std::wstring(base) + name + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// Creates or truncates the file and fills it with size copies of 'x'. A failed ASSERT only returns
// from this helper, so the caller carries on after gtest has recorded the failure.
void writeFile(const std::wstring& path, std::size_t size, DWORD attributes = 0) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | attributes, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::string bytes(size, 'x');
    DWORD written = 0;
    // WriteFile is skipped for an empty file, which leaves written at 0 to match a size of 0.
    if (size > 0)
        WriteFile(file, bytes.data(), DWORD(size), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, size);
}

void removeTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    const HANDLE listing = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (listing != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            // A link is removed as an entry of its own and never descended into, so a link back to
            // the root neither recurses nor deletes what it points at.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path.c_str())
                                                                    : DeleteFileW(path.c_str());
            else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(path);
            else {
                // Attributes are reset to normal first, because attributes such as read-only would
                // make DeleteFileW fail.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(listing, &found));
        FindClose(listing);
    }
    // Runs after the listing handle is closed, when the folder should be empty.
    RemoveDirectoryW(folder.c_str());
}

// Converts a wide path for the UTF-8 interfaces under test and records a failure if the conversion
// fails.
std::string utf8(const std::wstring& text) {
    std::string out;
    EXPECT_TRUE(toUtf8(text, out));
    return out;
}

} // namespace

TEST(ReleaseWalkWin, ListsEveryFileWithItsSizeInByteOrder) {
    // The root's own name carries a non-ASCII character, so the walk has to handle such a root as
    // well as such entries.
    const std::wstring root = tempFolder(L"pelvoro-walk-\u00e7-");
    CreateDirectoryW((root + L"\\alpha").c_str(), nullptr);
    CreateDirectoryW((root + L"\\alpha\\beta").c_str(), nullptr);
    // This folder stays empty. Folders themselves never appear in the list, so it leaves no trace
    // in the expected result.
    CreateDirectoryW((root + L"\\bo\u015f").c_str(), nullptr);
    writeFile(root + L"\\Zeta.txt", 3);
    writeFile(root + L"\\.gizli", 1, FILE_ATTRIBUTE_HIDDEN);
    writeFile(root + L"\\alpha\\\u011f\u00fc\u015f.txt", 5);
    writeFile(root + L"\\alpha\\beta\\derin.bin", 0);
    // 70000 bytes, more than fits in 16 bits.
    writeFile(root + L"\\b\u00fcy\u00fck.dat", 70000);
    // Links are neither followed nor listed, to a file or to a folder. (Wine may report a link
    // as made without making it; the attributes tell.)
    const std::wstring fileLink = root + L"\\ba\u011f.txt";
    const std::wstring folderLink = root + L"\\alpha\\geri";
    CreateSymbolicLinkW(fileLink.c_str(), (root + L"\\Zeta.txt").c_str(), 0x2);
    // This folder link inside alpha points back at the root, so following it would loop.
    CreateSymbolicLinkW(folderLink.c_str(), root.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2);
    const auto isLink = [](const std::wstring& path) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    };
    const bool linksMade = isLink(fileLink) && isLink(folderLink);

    const std::vector<ReleaseFile> files = listReleaseFiles(utf8(root));
    std::vector<std::pair<std::string, std::int64_t>> listed;
    for (const ReleaseFile& file : files) {
        listed.emplace_back(file.relativePath, file.size);
        EXPECT_EQ(file.diskPath(), file.relativePath);
    }
    // The list is in byte order of the UTF-8 paths. '.' (0x2E) sorts before 'Z' (0x5A), which
    // sorts before 'a' (0x61), so the hidden file is first and upper case comes before lower.
    // Inside alpha, 'b' (0x62) of beta sorts before the lead byte 0xC4 of the other name.
    // Separators are forward slashes, and the empty file is listed with size 0.
    const std::vector<std::pair<std::string, std::int64_t>> expected = {
        {".gizli", 1},
        {"Zeta.txt", 3},
        {"alpha/beta/derin.bin", 0},
        {"alpha/\xC4\x9F\xC3\xBC\xC5\x9F.txt", 5},
        {"b\xC3\xBCy\xC3\xBCk.dat", 70000},
    };
    EXPECT_EQ(listed, expected);
    // Without links the expectations still hold; only the skipping goes unchecked.
    if (!linksMade)
        std::printf("note: no symbolic links could be made here; their skipping is not seen\n");
    removeTree(root);
}

TEST(ReleaseWalkWin, AMissingFolderFailsWithItsPathAndTheSystemReason) {
    const std::wstring root = tempFolder(L"pelvoro-walk-missing-");
    // Making the folder and removing it again gives a path that surely does not exist.
    RemoveDirectoryW(root.c_str());
    try {
        listReleaseFiles(utf8(root));
        FAIL() << "a missing folder was listed";
    } catch (const GeneratorError& error) {
        const std::string text = error.what();
        // rfind at position 0 checks that the message starts with the quoted path. The next check
        // requires some system reason after the colon.
        EXPECT_EQ(text.rfind("cannot read folder \"" + utf8(root) + "\": ", 0), 0u) << text;
        EXPECT_GT(text.size(), ("cannot read folder \"" + utf8(root) + "\": ").size()) << text;
    }
}

TEST(ReleaseWalkWin, TheCurrentFolderComesAsUtf8) {
    const std::wstring root = tempFolder(L"pelvoro-walk-\u0130\u015f-");
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    // The previous folder is restored before any expectation, so a failing check cannot leave
    // later tests inside a folder that removeTree then deletes.
    ASSERT_TRUE(SetCurrentDirectoryW(root.c_str()));
    const std::string current = currentReleaseRoot();
    SetCurrentDirectoryW(previous);
    wchar_t full[MAX_PATH];
    // The expected value is the root's full path as the system normalizes it.
    GetFullPathNameW(root.c_str(), MAX_PATH, full, nullptr);
    EXPECT_EQ(current, utf8(full));
    // The UTF-8 form of the two non-ASCII characters in the prefix must be present in the result.
    EXPECT_NE(current.find("\xC4\xB0\xC5\x9F"), std::string::npos);
    removeTree(root);
}

TEST(RegularFileReaderWin, ReadsAFileWholeAndRefusesFoldersAndMissingFiles) {
    const std::wstring root = tempFolder(L"pelvoro-read-\u015f-");
    // 70000 bytes through a 4096-byte buffer take 17 full reads plus one read of 368 bytes before
    // read returns 0.
    writeFile(root + L"\\veri.bin", 70000);
    {
        RegularFileReader file(utf8(root + L"\\veri.bin"));
        EXPECT_EQ(file.size(), 70000);
        std::vector<char> buffer(4096);
        std::size_t total = 0;
        while (const std::size_t count = file.read(buffer))
            total += count;
        EXPECT_EQ(total, 70000u);
    }
    // A folder and a missing file are both refused at construction, with the same message prefix.
    for (const std::wstring& path : {root, root + L"\\yok.bin"}) {
        try {
            RegularFileReader file(utf8(path));
            ADD_FAILURE() << utf8(path) << " was opened";
        } catch (const GeneratorError& error) {
            EXPECT_EQ(
                std::string(error.what()).rfind("cannot read file \"" + utf8(path) + "\": ", 0), 0u)
                << error.what();
        }
    }
    removeTree(root);
}
