#pragma once

#include <windows.h>

// Replaces this executable's import of `function` from `dll` with `replacement` for the lifetime
// of the object, so that a test can see the calls that the code under test makes to the system.
class ImportPatch {
public:
    ImportPatch(const char* dll, const char* function, void* replacement);
    ~ImportPatch();
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    bool Applied() const { return m_slot != nullptr; }
    void* Original() const { return m_original; }

private:
    void** m_slot = nullptr;
    void* m_original = nullptr;
};
