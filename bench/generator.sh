#!/usr/bin/env bash
# Times the manifest generator against peer tools on one release tree of 100,000 files.
#
#   bench/generator.sh [tree-folder] [rounds]
#
# The tree (nested folders, sizes 0..64 KiB, same bytes every time) is built once and kept in
# tree-folder (default /tmp/pelvoro-bench-tree, about 3.2 GB). Each round runs, one after the other:
#   find+sort    find . -type f -printf '%s %P\n' | LC_ALL=C sort   (walk, sizes, order)
#   sha256sum    sha256sum over the same files, in the same order
#   gen-nohash   velmorant_updater --generate --no-hash
#   gen-hash     velmorant_updater --generate
# and prints the median wall time of each, the ratios gen-nohash/find+sort (target <= 2) and
# gen-hash/sha256sum (target <= 1.5), and the peak resident memory. Set UPDATER to use another
# binary (default build/velmorant_updater), FILES for a smaller tree when trying the script out.
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${1:-/tmp/pelvoro-bench-tree}
rounds=${2:-3}
updater=$(realpath "${UPDATER:-build/velmorant_updater}")
files=${FILES:-100000}

if [[ ! -x /usr/bin/time ]]; then
    echo "bench: installing the time package"
    SUDO=""
    [[ $(id -u) -ne 0 ]] && SUDO=sudo
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends time \
        >/dev/null
fi
[[ -x "$updater" ]] || { echo "bench: build the program first ($updater missing)" >&2; exit 1; }

stamp="$tree.complete-$files"
if [[ ! -e "$stamp" ]]; then
    echo "bench: building the release tree in $tree (once)"
    rm -rf "$tree" "$stamp"
    mkdir -p "$tree"
    python3 - "$tree" "$files" <<'PY'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(20251215)
block = rng.randbytes(2 * 65536)
for i in range(count):
    # 10 x 10 x 10 folders, 100 files each; names vary in length and letter case.
    folder = os.path.join(root, f"d{i % 10}", f"Sub{(i // 10) % 10}", f"leaf-{(i // 100) % 10}")
    os.makedirs(folder, exist_ok=True)
    size = rng.randrange(0, 65537)
    offset = rng.randrange(0, 65536)
    with open(os.path.join(folder, f"file_{i:06d}{'.dll' if i % 3 else '.dat'}"), "wb") as f:
        f.write(block[offset:offset + size])
PY
    touch "$stamp"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/find-sort" <<'SH'
find . -type f -printf '%s %P\n' | LC_ALL=C sort >/dev/null
SH
cat >"$work/sha256sum" <<'SH'
find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum >/dev/null
SH
cat >"$work/gen-nohash" <<SH
"$updater" --generate --no-hash --output "$work/nohash.json" >/dev/null
SH
cat >"$work/gen-hash" <<SH
"$updater" --generate --output "$work/hash.json" >/dev/null
SH
tools=(find-sort sha256sum gen-nohash gen-hash)

# One run of a tool: wall seconds and peak RSS (KiB) appended to its record.
measure() {
    local tool=$1
    local start end
    start=$(date +%s%N)
    (cd "$tree" &&
        env -u DISPLAY /usr/bin/time -f '%M %U %S' -o "$work/$tool.rss" bash "$work/$tool")
    end=$(date +%s%N)
    # wall ms, peak RSS KiB, CPU ms (user + system, of the whole pipeline)
    read -r peak user system <"$work/$tool.rss"
    local cpu
    cpu=$(awk -v u="$user" -v s="$system" 'BEGIN {printf "%d", (u + s) * 1000}')
    echo "$(( (end - start) / 1000000 )) $peak $cpu" >>"$work/$tool.runs"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

echo "bench: $(nproc) cores, $files files," \
    "$(du -sh --apparent-size "$tree" | cut -f1) of data, $rounds rounds," \
    "load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "bench: warming the page cache"
for tool in "${tools[@]}"; do (cd "$tree" && bash "$work/$tool"); done
for ((round = 1; round <= rounds; ++round)); do
    for tool in "${tools[@]}"; do measure "$tool"; done
done

declare -A ms cpu rss
printf '%-11s %14s %13s %12s   %s\n' tool "median wall ms" "median CPU ms" "peak RSS MB" \
    "wall ms of each round"
for tool in "${tools[@]}"; do
    ms[$tool]=$(cut -d' ' -f1 "$work/$tool.runs" | median)
    cpu[$tool]=$(cut -d' ' -f3 "$work/$tool.runs" | median)
    rss[$tool]=$(cut -d' ' -f2 "$work/$tool.runs" | sort -n | tail -1)
    printf '%-11s %14d %13d %12.1f   %s\n' "$tool" "${ms[$tool]}" "${cpu[$tool]}" \
        "$(awk -v k="${rss[$tool]}" 'BEGIN {print k / 1024}')" \
        "$(cut -d' ' -f1 "$work/$tool.runs" | tr '\n' ' ')"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
# Wall time is the target; CPU time is printed too because it is steadier on a shared machine.
echo "gen-nohash / find+sort : wall $(ratio "${ms[gen-nohash]}" "${ms[find-sort]}")," \
    "CPU $(ratio "${cpu[gen-nohash]}" "${cpu[find-sort]}")  (target: wall <= 2)"
echo "gen-hash / sha256sum   : wall $(ratio "${ms[gen-hash]}" "${ms[sha256sum]}")," \
    "CPU $(ratio "${cpu[gen-hash]}" "${cpu[sha256sum]}")  (target: wall <= 1.5)"
echo "entries in the manifest: $(grep -c '"sha256"' "$work/hash.json") of $files"
