#!/usr/bin/env bash
# Signs a copy of the Windows program the way scripts/build-windows.sh does when a code-signing
# certificate is given (scripts/sign-windows.sh), with a throwaway certificate, and checks the
# Authenticode signature with osslsigncode; the unsigned program carries no signature.
#   signing_test.sh PROGRAM.exe
set -euo pipefail
exe=$(realpath "$1")
root=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A throwaway CA and a code-signing certificate issued by it, in a password-protected PKCS#12.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Velmorant Test Signing Root" \
    -keyout ca.key -out ca.pem -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=Velmorant Test Publisher" -keyout sign.key \
    -out sign.csr 2>/dev/null
printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature" \
    "extendedKeyUsage=codeSigning" >sign.ext
openssl x509 -req -in sign.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -extfile sign.ext -out sign.pem 2>/dev/null
openssl pkcs12 -export -in sign.pem -inkey sign.key -passout pass:"geçici parola" -out sign.p12

if osslsigncode verify -in "$exe" >unsigned.txt 2>&1; then
    echo "FAIL: the unsigned program already carries a signature"
    exit 1
fi
cp "$exe" program.exe
PELVORO_SIGN_PKCS12=$work/sign.p12 PELVORO_SIGN_PASSWORD="geçici parola" \
    bash "$root/scripts/sign-windows.sh" program.exe
osslsigncode verify -CAfile ca.pem -in program.exe >verify.txt 2>&1 ||
    { cat verify.txt; echo "FAIL: the signature does not verify"; exit 1; }
grep -q "Signature verification: ok" verify.txt || { cat verify.txt; exit 1; }
grep -q "Velmorant Test Publisher" verify.txt || { echo "FAIL: not signed by the publisher"; exit 1; }
# A changed byte breaks the signature.
printf 'x' | dd of=program.exe bs=1 seek=4096 conv=notrunc status=none
if osslsigncode verify -CAfile ca.pem -in program.exe >tampered.txt 2>&1; then
    echo "FAIL: a changed program still verifies"
    exit 1
fi
echo "signing: signed with a throwaway certificate, verified; a changed byte fails verification"
