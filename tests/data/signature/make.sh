#!/usr/bin/env bash
# Makes the signature fixtures with the real minisign: three throwaway key pairs (a and b trusted
# by the tests, c not), signatures of files.json in both of minisign's forms and by each key, and
# one whose trusted comment carries no timestamp. The secret keys are thrown away afterwards.
set -euo pipefail
cd "$(dirname "$0")"
keys=$(mktemp -d)
trap 'rm -rf "$keys"' EXIT
for k in a b c; do
    minisign -G -W -p "$k.pub" -s "$keys/$k.key" >/dev/null
done
minisign -S -s "$keys/a.key" -m files.json -x a-prehashed.minisig -t "timestamp:1765000000	file:files.json	hashed"
minisign -S -l -s "$keys/a.key" -m files.json -x a-legacy.minisig -t "timestamp:1765000001	file:files.json"
minisign -S -s "$keys/b.key" -m files.json -x b.minisig -t "timestamp:1765000002"
minisign -S -s "$keys/c.key" -m files.json -x c.minisig -t "timestamp:1765000003"
minisign -S -s "$keys/a.key" -m files.json -x a-no-timestamp.minisig -t "release 7"
