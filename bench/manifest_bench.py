#!/usr/bin/env python3
"""Reading a manifest just under the 64 MiB limit of the run: 1,000,000 entries, all for another
OS ("linux"), read for "windows" the way the run reads it (body decoding, then the streaming
reader). Target: at most 3 s and 200 MiB peak resident memory.

In the same run, for comparison: the earlier way (the body through UTF-16, the whole document
read into records: the driver's --whole), and two peers that only parse the JSON, Python's
json.load and jq. Each is timed from start to exit (wall seconds, best of the rounds) and its peak
resident memory is taken by /usr/bin/time (the largest of the rounds); the driver also reports
its own VmHWM and the time of decoding and reading alone.

  bench/manifest_bench.py [--build build] [--entries 1000000] [--rounds 3] [--keep FILE]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
LIMIT = 64 * 1024 * 1024


def write_manifest(path, entries):
    """One OS entry for "linux" with `entries` file entries, padded so that the document is just
    under the limit (each entry padded by the same amount in its url)."""
    head = '{"osFileList":[{"os":"linux","fileList":['
    tail = '],"runCommands":[]}]}'

    # Short members: a million entries leave 66 bytes each.
    def entry(i, pad):
        return ('{"name":"f%06d","fileSize":%d,"path":"","url":"http://h/%s%06d"}'
                % (i, i % 10, "x" * pad, i))

    room = LIMIT - 4096 - len(head) - len(tail)
    per_entry = room // entries - 1  # one comma between entries
    pad = per_entry - len(entry(0, 0))
    if pad < 0:
        sys.exit("%d entries do not fit under 64 MiB" % entries)
    with open(path, "w", encoding="utf-8") as f:
        f.write(head)
        for i in range(entries):
            if i:
                f.write(",")
            f.write(entry(i, pad))
        f.write(tail)
    return os.path.getsize(path)


def timed(command, rounds):
    """Best wall seconds, largest peak resident KiB (from /usr/bin/time) and the last output."""
    best, peak, output = None, 0, ""
    for _ in range(rounds):
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "maxrss_kib %M"] + command,
                              capture_output=True, text=True, check=True, timeout=600)
        wall = time.perf_counter() - start
        best = wall if best is None else min(best, wall)
        peak = max(peak, int(re.search(r"maxrss_kib (\d+)", done.stderr).group(1)))
        output = done.stdout
    return best, peak, output


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(REPO, "build"))
    parser.add_argument("--entries", type=int, default=1000000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--keep", help="write the manifest here and keep it")
    args = parser.parse_args()

    driver = os.path.join(args.build, "bench", "manifest_read_driver")
    if not os.access(driver, os.X_OK):
        sys.exit("build the driver first: cmake --build %s --target manifest_read_driver"
                 % args.build)
    work = tempfile.mkdtemp(prefix="manifest-bench-")
    try:
        manifest = args.keep or os.path.join(work, "files.json")
        size = write_manifest(manifest, args.entries)
        print("manifest: %d entries for linux, %d bytes (%.2f MiB, limit 64 MiB)"
              % (args.entries, size, size / 2**20))

        runs = [
            ("ours (streaming reader)", [driver, manifest, "windows"]),
            ("ours, earlier way (--whole)", [driver, manifest, "windows", "--whole"]),
            ("python3 json.load", [sys.executable, "-c",
                                   "import json,sys; json.load(open(sys.argv[1], 'rb'))",
                                   manifest]),
        ]
        if shutil.which("jq"):
            runs.append(("jq length", ["jq", "length", manifest]))
        results = {}
        for name, command in runs:
            wall, peak, output = timed(command, args.rounds)
            results[name] = (wall, peak)
            line = "%-30s wall %6.2f s  peak %7.1f MiB" % (name, wall, peak / 1024)
            own = re.search(r"entries (\S+) seconds (\S+) peak_kib (\d+)", output)
            if own:
                line += "  (reading %s s, VmHWM %.1f MiB, entries kept: %s)" % (
                    own.group(2), int(own.group(3)) / 1024, own.group(1))
            print(line)

        ours_wall, ours_peak = results["ours (streaming reader)"]
        for name, (wall, peak) in results.items():
            if name.startswith("ours (streaming"):
                continue
            print("ours / %-26s time %.2f  memory %.2f" % (name, ours_wall / wall, ours_peak / peak))
        verdict = ours_wall <= 3.0 and ours_peak <= 200 * 1024
        print("target (<= 3 s, <= 200 MiB): %s" % ("met" if verdict else "NOT met"))
        return 0 if verdict else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
