/*
 * Starts this same executable again with the child mode put in the environment, collects its
 * standard output and error through pipes, and waits with a time limit. The variable is set in
 * this process only around CreateProcessW, so the child inherits it and later code here does not
 * see it. The write ends of the pipes are closed here right after the start, so the reader threads
 * reach end of file once the child exits or is ended.
 */
#include "child_process.h"

#include "child_modes.h"

#include <windows.h>

#include <thread>
#include <vector>

namespace {

// Closes the handle when destroyed or reset. Null and INVALID_HANDLE_VALUE both count as empty,
// and copying is disabled so that no handle is closed twice.
struct Handle {
    HANDLE value = nullptr;
    Handle() = default;
    explicit Handle(HANDLE h)
        : value(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Reset(); }
    void Reset() {
        if (value && value != INVALID_HANDLE_VALUE)
            CloseHandle(value);
        value = nullptr;
    }
};

// Stops when ReadFile fails, which happens once every write end is closed, or when a read returns
// no bytes.
std::string ReadAll(HANDLE pipe) {
    std::string data;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(pipe, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        data.append(buffer, read);
    return data;
}

std::wstring OwnPath() {
    std::vector<wchar_t> buffer(32768);
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return std::wstring(buffer.data(), length);
}

} // namespace

ChildResult RunChild(const std::wstring& mode, const std::wstring& arguments,
                     unsigned long timeoutMs) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle outRead, outWrite, errRead, errWrite;
    CreatePipe(&outRead.value, &outWrite.value, &inherit, 0);
    CreatePipe(&errRead.value, &errWrite.value, &inherit, 0);
    // The read ends stay in this process only, and the child receives just the write ends through
    // the startup info.
    SetHandleInformation(outRead.value, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead.value, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite.value;
    startup.hStdError = errWrite.value;

    std::wstring commandLine = L"\"" + OwnPath() + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;

    SetEnvironmentVariableW(kChildModeVariable, mode.c_str());
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableW(kChildModeVariable, nullptr);
    outWrite.Reset();
    errWrite.Reset();

    ChildResult result;
    if (!started) {
        // A value with all bits set marks a child that never started.
        result.exitCode = 0xFFFFFFFF;
        return result;
    }
    Handle processHandle(process.hProcess);
    Handle threadHandle(process.hThread);

    // Both pipes are drained at once so that neither can fill up and stall the child.
    std::string errText;
    std::thread errReader([&] { errText = ReadAll(errRead.value); });
    std::thread outReader([&] { result.out = ReadAll(outRead.value); });
    if (WaitForSingleObject(processHandle.value, timeoutMs) != WAIT_OBJECT_0) {
        result.timedOut = true;
        // The child is ended with code 99, then given up to 5 seconds to go, so its pipe ends
        // close and the readers can finish.
        TerminateProcess(processHandle.value, 99);
        WaitForSingleObject(processHandle.value, 5000);
    }
    outReader.join();
    errReader.join();
    result.err = errText;
    DWORD code = 0;
    GetExitCodeProcess(processHandle.value, &code);
    result.exitCode = code;
    return result;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        // The high nibble comes first, then the low one: byte 0xA7 becomes "a7".
        hex += digits[c >> 4];
        hex += digits[c & 0xF];
    }
    return hex;
}
