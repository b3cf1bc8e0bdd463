#!/usr/bin/env bash
# The Windows program is self-contained: every DLL it imports is one that Windows itself ships
# (no Qt, OpenSSL or MinGW runtime DLL beside it). Lists the imports it found.
#   check_imports.sh PROGRAM.exe
set -euo pipefail
exe=$1
# Windows system DLLs that a Qt Widgets + Network program may import.
allowed=" advapi32.dll authz.dll bcrypt.dll comdlg32.dll crypt32.dll d3d11.dll d3d12.dll d3d9.dll
 dnsapi.dll dwmapi.dll dxgi.dll gdi32.dll imm32.dll iphlpapi.dll kernel32.dll msvcrt.dll mpr.dll
 netapi32.dll ole32.dll oleaut32.dll secur32.dll setupapi.dll shcore.dll shell32.dll shlwapi.dll
 user32.dll userenv.dll uxtheme.dll version.dll winhttp.dll winmm.dll ws2_32.dll wtsapi32.dll "
# One space between names, so that those at the ends of the lines above match too.
allowed=" $(echo $allowed) "
mapfile -t dlls < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' |
    tr 'A-Z' 'a-z' | sort -u)
((${#dlls[@]} > 0)) || { echo "no imports found in $exe"; exit 1; }
status=0
for dll in "${dlls[@]}"; do
    if [[ $allowed != *" $dll "* && $dll != api-ms-win-* ]]; then
        echo "not a Windows system DLL: $dll"
        status=1
    fi
done
echo "imports: ${dlls[*]}"
exit $status
