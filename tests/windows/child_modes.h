#pragma once

// The environment variable that makes a test executable act as a child process for a test.
inline constexpr wchar_t kChildModeVariable[] = L"PELVORO_WINDOWS_TEST_CHILD";

// Runs the child mode named by the environment variable and returns the process exit code, or -1
// when the variable is not set (the executable then runs its tests).
int RunChildMode();
