#!/usr/bin/env bash
# Signs a Windows executable with Authenticode (osslsigncode), when the publisher gives a
# code-signing certificate; used by scripts/build-windows.sh.
#   PELVORO_SIGN_PKCS12=cert.p12 PELVORO_SIGN_PASSWORD=... [PELVORO_SIGN_TIMESTAMP_URL=http://...] \
#       scripts/sign-windows.sh FILE.exe
# Signs FILE.exe in place (SHA-256, with a timestamp from the named server if there is one).
# Without PELVORO_SIGN_PKCS12 it leaves the file as it is.
set -euo pipefail
file=$1
[[ -n "${PELVORO_SIGN_PKCS12:-}" ]] || exit 0
# The password goes through a file only this user can read, not through the command line.
passfile=$(mktemp)
trap 'rm -f "$passfile" "$file.signed"' EXIT
chmod 600 "$passfile"
printf '%s' "${PELVORO_SIGN_PASSWORD:-}" >"$passfile"
timestamp=()
[[ -n "${PELVORO_SIGN_TIMESTAMP_URL:-}" ]] && timestamp=(-ts "$PELVORO_SIGN_TIMESTAMP_URL")
rm -f "$file.signed"
osslsigncode sign -pkcs12 "$PELVORO_SIGN_PKCS12" -readpass "$passfile" -h sha256 \
    -n "Pelvoro - Dervo ERP" "${timestamp[@]}" -in "$file" -out "$file.signed" >/dev/null
mv "$file.signed" "$file"
echo "sign-windows: $(basename "$file") signed with $(basename "$PELVORO_SIGN_PKCS12")"
