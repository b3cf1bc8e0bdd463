/*
 * Swaps one entry of this executable's import address table for a replacement and puts the old
 * address back on destruction. The constructor walks the main module's import descriptors, matches
 * the DLL name without regard to case, then scans that DLL's thunk slots for the address
 * GetProcAddress reports. Only the first matching slot is patched. Store lifts the page protection
 * around each pointer write, so the same helper serves both patching and restoring.
 */
#include "import_patch.h"

namespace {

void Store(void** slot, void* value) {
    DWORD oldProtection = 0;
    // Import table pages are usually read-only, so the slot is made writable just long enough for
    // the one pointer store.
    VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &oldProtection);
    *slot = value;
    // Restores whatever protection the page had before, read back by the first call into
    // oldProtection.
    VirtualProtect(slot, sizeof(void*), oldProtection, &oldProtection);
}

} // namespace

ImportPatch::ImportPatch(const char* dll, const char* function, void* replacement) {
    auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleW(nullptr));
    HMODULE library = LoadLibraryA(dll);
    // If the DLL cannot be loaded, m_slot stays null and Applied reports false.
    if (!library)
        return;
    void* target = reinterpret_cast<void*>(GetProcAddress(library, function));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* descriptor =
        reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
    // A null target skips the walk entirely; the descriptor array ends at the entry whose Name is
    // zero, so a DLL the executable does not import leaves nothing patched.
    for (; target && descriptor->Name; ++descriptor) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + descriptor->Name), dll) != 0)
            continue;
        auto* thunk = reinterpret_cast<void**>(base + descriptor->FirstThunk);
        // The thunk array ends at a null slot; a function imported from the DLL but not bound to
        // this exact address is not found.
        for (; *thunk; ++thunk) {
            if (*thunk == target) {
                m_slot = thunk;
                m_original = target;
                Store(m_slot, replacement);
                return;
            }
        }
    }
}

ImportPatch::~ImportPatch() {
    if (m_slot)
        Store(m_slot, m_original);
}
