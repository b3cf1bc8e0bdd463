// The Windows code of the app without Qt: version strings, known folder, console output; and the
// executable resources, read back from this test executable, which carries the real ones.
#include "console_output.h"
#include "console_stream.h"
#include "version_info.h"
#include "win_paths.h"

// windows.h first: the other Win32 headers build on it.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Replaces the file name in this executable's path with the given one, cutting everything after
// the last backslash.
std::wstring BesideThisExecutable(const wchar_t* name) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.erase(folder.find_last_of(L'\\') + 1);
    return folder + name;
}

// Raw bytes of a resource in this executable, or an empty string when it is not found. The bytes
// are copied into the returned string.
std::string ResourceBytes(const wchar_t* type, const wchar_t* name) {
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(self, name, type);
    if (!resource)
        return {};
    HGLOBAL loaded = LoadResource(self, resource);
    const auto* data = static_cast<const char*>(LockResource(loaded));
    return std::string(data, SizeofResource(self, resource));
}

} // namespace

TEST(VersionBlock, StringsOfTheRunningExecutable) {
    const struct {
        const wchar_t* key;
        const char16_t* value;
    } cases[] = {
        {L"CompanyName", u"Velmorant"},
        {L"ProductName", u"Pelvoro - Dervo ERP"},
        {L"FileDescription", u"Pelvoro - Dervo ERP"},
        {L"FileVersion", u"1.0.0+1"},
        {L"ProductVersion", u"1.0.0+1"},
        {L"InternalName", u"velmorant_updater"},
        {L"OriginalFilename", u"velmorant_updater.exe"},
    };
    for (const auto& c : cases) {
        // An absent key gives nullopt, as the last check shows for a key the block lacks.
        const auto value = executableVersionString(c.key);
        ASSERT_TRUE(value.has_value()) << c.key;
        EXPECT_TRUE(*value == c.value) << c.key;
    }
    EXPECT_FALSE(executableVersionString(L"NoSuchKey").has_value());
}

TEST(VersionBlock, FixedVersionAndTranslation) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    // The size is 0 when the executable has no version resource, which the next check catches
    // before any query.
    std::vector<unsigned char> block(GetFileVersionInfoSizeW(path, &ignored));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, static_cast<DWORD>(block.size()), block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // One translation entry of two WORDs, 4 bytes in all: a language, then a code page.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04E4);
}

TEST(VersionBlock, Table04e4FirstThen04b0) {
    const std::wstring both = BesideThisExecutable(L"version_both_probe.exe");
    const std::wstring b0 = BesideThisExecutable(L"version_b0_probe.exe");
    // The probe with both tables answers from 04e4 first and falls back to 04b0 for a key only
    // 04b0 holds. The probe with 04b0 alone yields its Unicode strings and nullopt for a key it
    // lacks. A missing file yields nullopt.
    EXPECT_TRUE(versionStringFromFile(both.c_str(), L"CompanyName") == u"From e4");
    EXPECT_TRUE(versionStringFromFile(both.c_str(), L"ProductName") == u"Only in b0");
    EXPECT_TRUE(versionStringFromFile(b0.c_str(), L"CompanyName") == u"Unicode Şirket");
    EXPECT_TRUE(versionStringFromFile(b0.c_str(), L"ProductName") == u"Ürün: B0");
    EXPECT_FALSE(versionStringFromFile(b0.c_str(), L"FileVersion").has_value());
    EXPECT_FALSE(versionStringFromFile(L"C:\\no\\such\\file.exe", L"CompanyName").has_value());
}

TEST(Resources, IconGroup101HoldsOne256PixelPng) {
    const std::string group = ResourceBytes(RT_GROUP_ICON, MAKEINTRESOURCEW(101));
    // GRPICONDIR: reserved, type 1, count; then 14-byte entries.
    ASSERT_EQ(group.size(), 6u + 14u);
    const auto* words = reinterpret_cast<const WORD*>(group.data());
    // words[1] is the type and words[2] the entry count.
    EXPECT_EQ(words[1], 1);
    EXPECT_EQ(words[2], 1);
    const auto* entry = reinterpret_cast<const unsigned char*>(group.data() + 6);
    // In an entry, a width or height of 0 stands for 256. Bytes 6 and 7 hold the bit count, and
    // bytes 12 and 13 the id of the RT_ICON resource with the image.
    EXPECT_EQ(entry[0], 0) << "width 256";
    EXPECT_EQ(entry[1], 0) << "height 256";
    EXPECT_EQ(*reinterpret_cast<const WORD*>(entry + 6), 32) << "bits per pixel";
    const WORD iconId = *reinterpret_cast<const WORD*>(entry + 12);
    const std::string image = ResourceBytes(RT_ICON, MAKEINTRESOURCEW(iconId));
    // The image must start with the eight-byte PNG signature.
    EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The group must also load through the normal icon call.
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101)), nullptr);
}

TEST(Resources, ManifestAsksForPerMonitorV2AsInvokerOnWindows10) {
    const std::string manifest = ResourceBytes(RT_MANIFEST, MAKEINTRESOURCEW(1));
    // Plain substring searches over the manifest text, so the order and layout of attributes do
    // not matter.
    for (const char* wanted : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
                               "Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\""})
        EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted;
}

TEST(KnownFolder, RoamingAppDataOfTheCurrentUser) {
    const std::u16string path = roamingAppDataPath();
    // The char16_t units are copied one by one into a wide string, which on Windows uses the same
    // 16-bit units.
    const std::wstring wide(path.begin(), path.end());
    wchar_t viaShell[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, viaShell),
              S_OK);
    EXPECT_EQ(wide, viaShell);
    // The last 16 characters are a backslash, AppData, a backslash and Roaming.
    EXPECT_EQ(wide.substr(wide.size() - 16), L"\\AppData\\Roaming");
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(LongPaths, ExtendedLengthFormOfAbsolutePathsOnly) {
    const struct {
        const wchar_t* given;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\users\\a/b c", L"\\\\?\\C:\\users\\a\\b c"},
        {L"\\\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
        {L"\\\\?\\C:\\x", L"\\\\?\\C:\\x"},
        {L"\\\\.\\pipe\\p", L"\\\\.\\pipe\\p"},
        {L"relative/x", L"relative\\x"},
        {L"C:x", L"C:x"},
    };
    // Absolute drive and UNC paths gain the extended prefix, with slashes turned into backslashes.
    // Extended and device paths are left as they are. Relative and drive-relative paths only have
    // their separators normalized.
    for (const auto& c : cases)
        EXPECT_EQ(extendedLengthPath(c.given), c.expected) << c.given;
}

// A folder deeper than 260 characters, as a profile with a long name or a redirected folder
// gives: made with its parents, then started in through its short form.
TEST(LongPaths, DeepFolderIsMadeAndAProcessStartsInIt) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring base =
        std::wstring(temp) + L"long_paths_" + std::to_wstring(GetCurrentProcessId());
    std::wstring deep = base;
    // Each level adds 55 characters: a backslash, the name with its number and 45 x's. Five levels
    // add 275 characters to the base, past MAX_PATH.
    for (int i = 1; i <= 5; ++i)
        deep += L"\\klas\u00f6r " + std::to_wstring(i) + L" " + std::wstring(45, L'x');
    ASSERT_GT(deep.size(), 300u);

    // Creates every missing parent; a second call on the existing folder also succeeds.
    EXPECT_EQ(createFolders(deep), static_cast<DWORD>(ERROR_SUCCESS));
    // The plain path is longer than MAX_PATH, so the folder is checked through its extended-length
    // form.
    const DWORD attributes = GetFileAttributesW(extendedLengthPath(deep).c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(createFolders(deep), static_cast<DWORD>(ERROR_SUCCESS)); // it exists: nothing to do

    // processStartPath must give a short form that fits within MAX_PATH - 2 and expands back to
    // the long path.
    const std::wstring start = processStartPath(deep);
    EXPECT_LE(start.size(), static_cast<std::size_t>(MAX_PATH - 2)) << start;
    wchar_t longForm[1024] = {};
    ASSERT_NE(GetLongPathNameW(start.c_str(), longForm, 1024), 0u);
    EXPECT_EQ(longForm, deep);
    // The short form works as a new process's working folder, where CreateProcess refuses the
    // long one (and Wine 8 may even corrupt its heap on the way).
    wchar_t command[] = L"cmd.exe /c exit 7";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                               start.c_str(), &startup, &process));
    // Waits up to 20 seconds. Exit code 7 shows that the process started in that folder and ran
    // its command.
    WaitForSingleObject(process.hProcess, 20000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, 7u);

    // A path short enough comes back as it is.
    EXPECT_EQ(processStartPath(base), base);

    // A file in the way of a folder: the error, and which folder could not be made.
    const std::wstring blocker = base + L"\\file";
    // A plain file where a folder is needed makes the deeper folder impossible. createFolders then
    // reports the blocking path in its extended form.
    CloseHandle(CreateFileW(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    std::wstring failed;
    EXPECT_NE(createFolders(blocker + L"\\below", &failed), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(failed, extendedLengthPath(blocker));
    DeleteFileW(blocker.c_str());

    // Folders are removed deepest first by cutting off the last component until only the base is
    // left. Each level uses the extended form while the path is long.
    for (std::wstring folder = deep; folder.size() > base.size();
         folder.erase(folder.find_last_of(L'\\')))
        RemoveDirectoryW(extendedLengthPath(folder).c_str());
    RemoveDirectoryW(base.c_str());
}

// Everything left in a pipe whose write end is closed; closes the read end.
static std::string ReadToEnd(HANDLE readEnd) {
    std::string received;
    char chunk[256];
    DWORD read = 0;
    // ReadFile fails once the write end is closed and the pipe is empty, which ends the loop; a
    // zero-byte read ends it too.
    while (ReadFile(readEnd, chunk, sizeof(chunk), &read, nullptr) && read > 0)
        received.append(chunk, read);
    CloseHandle(readEnd);
    return received;
}

TEST(ConsoleOutput, PipeGetsUtf8Bytes) {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    const std::string text = "  ✓ Written → çıktı/files.json\n║ İş ║\n";
    // A pipe is not a console, so the UTF-8 bytes must arrive unchanged.
    EXPECT_TRUE(writeUtf8(writeEnd, text));
    CloseHandle(writeEnd);
    EXPECT_EQ(ReadToEnd(readEnd), text);
}

TEST(ConsoleOutput, StreamPassesWholeLinesToStandardOutput) {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    HANDLE original = GetStdHandle(STD_OUTPUT_HANDLE);
    // Standard output points at the pipe before the stream buffer is made, and it is restored
    // before the write end is closed.
    SetStdHandle(STD_OUTPUT_HANDLE, writeEnd);
    {
        ConsoleStreamBuf buffer;
        std::ostream out(&buffer);
        out << "  ADD   "
            << "şablon.txt"
            << "  (" << 12 << " B)" << '\n';
        out << "╚═";
        // Nothing of an unfinished line is written before the flush.
        DWORD available = 0;
        ASSERT_TRUE(PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr));
        // The first line is 28 bytes of UTF-8: 8 for the indent and ADD, 11 for the file name
        // whose first character takes two bytes, 3, 2 and 3 for the size part, and 1 for the
        // newline. The 6 bytes of the unfinished line are still held.
        EXPECT_EQ(available, 28u);
        out << "╝" << std::flush;
    }
    SetStdHandle(STD_OUTPUT_HANDLE, original);
    CloseHandle(writeEnd);
    EXPECT_EQ(ReadToEnd(readEnd), "  ADD   şablon.txt  (12 B)\n╚═╝");
}

TEST(ConsoleOutput, ConsoleGetsTheCharacters) {
    // Any attached console is released first, since AllocConsole fails while one is attached.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    // Opened for reading too, so the screen text can be read back.
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(console, INVALID_HANDLE_VALUE);
    // Not the UTF-8 code page: the text must not depend on it.
    SetConsoleOutputCP(437);
    // The cursor position before the write marks where the text will start.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(console, &info));
    const std::wstring expected = L"╔═╗ Şİçğ → ✓";
    EXPECT_TRUE(writeUtf8(console, "╔═╗ Şİçğ → ✓"));
    std::wstring shown(expected.size(), L'\0');
    DWORD read = 0;
    // Reads as many cells as the expected text has characters, starting from the saved position.
    ASSERT_TRUE(ReadConsoleOutputCharacterW(console, shown.data(), static_cast<DWORD>(shown.size()),
                                            info.dwCursorPosition, &read));
    EXPECT_EQ(shown, expected);
    CloseHandle(console);
    FreeConsole();
}
