#!/usr/bin/env python3
"""Load runs of the real program (its window on Qt's offscreen platform) against nginx over HTTPS:

  (1) a release of 20,000 small files, updated from scratch (empty work directory)
  (2) a manifest of 100,000 entries, 80,000 of them already in place and 20,000 to download
  (3) the same manifest with every file in place: the check alone (peer: find over the files)

The manifest comes from the program's own generator (with sha256 members). For each run: wall
time, CPU seconds, peak resident memory, and the resident memory sampled through the run, to show
that it stays flat while the files go by. The peer is one curl process fetching the same files
sequentially over one connection (no checks, no log, no window); for (3), `find` printing sizes.

Starts its own nginx on 127.0.0.1 (see download_bench.py) and stops it by PID.

  bench/load_bench.py [--build build] [--files 20000] [--entries 100000] [--only 123]
"""
import argparse
import datetime
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from download_bench import REPO, measured, proc_status_kib, start_server  # noqa: E402

PER_FOLDER = 100


def make_release(root, count, seed):
    """`count` files of 200 B to 16 KiB in folders of PER_FOLDER, and the application itself."""
    rng = random.Random(seed)
    os.makedirs(root, exist_ok=True)
    shutil.copy("/bin/true", os.path.join(root, "pelvoro2"))
    block = os.urandom(16384)
    for i in range(count):
        folder = os.path.join(root, "modül%03d" % (i // PER_FOLDER))
        if i % PER_FOLDER == 0:
            os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "dosya%06d.dat" % i), "wb") as f:
            f.write(block[:rng.randint(200, 16384)])


def generate(program, release, base_url, output):
    os.makedirs(os.path.dirname(output), exist_ok=True)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    subprocess.run([program, "--generate", "--os", "linux", "--base-url", base_url,
                    "--output", output], cwd=release, check=True, env=env,
                   stdout=subprocess.DEVNULL)
    with open(output, encoding="utf-8") as f:
        return json.load(f)["osFileList"][0]["fileList"]


def run_program(program, env):
    """Runs the updater to its end; returns wall, CPU seconds, peak RSS (KiB) and RSS samples."""
    samples = []

    def sample(elapsed, pid):
        rss = proc_status_kib(pid, "VmRSS")
        if rss and (not samples or elapsed - samples[-1][0] >= 0.2):
            samples.append((elapsed, rss))

    wall, cpu, peak, _ = measured([program], env=env, on_sample=sample)
    return wall, cpu, peak, samples


def verify(work, entries):
    for e in entries:
        path = os.path.join(work, e["path"], e["name"]) if e["path"] else \
            os.path.join(work, e["name"])
        size = os.path.getsize(path)
        if size != e["fileSize"]:
            raise RuntimeError("%s has %d bytes, expected %d" % (path, size, e["fileSize"]))


def curl_peer(tmp, entries, cacert, label):
    folder = os.path.join(tmp, "curl_" + label)
    shutil.rmtree(folder, ignore_errors=True)
    config = os.path.join(tmp, "curl_%s.cfg" % label)
    with open(config, "w", encoding="utf-8") as f:
        for e in entries:
            f.write('url = "%s"\noutput = "%s/%s/%s"\n' % (e["url"], folder, e["path"], e["name"]))
    wall, cpu, rss, _ = measured(["curl", "-sS", "--fail", "--create-dirs", "--cacert", cacert,
                                  "-K", config])
    shutil.rmtree(folder, ignore_errors=True)
    return wall, cpu, rss


def file_loop_seconds(log):
    """From "Yapılandırma yüklendi." to "Tüm dosyalar doğrulandı." in the session log."""
    stamps = {}
    for line in log.splitlines():
        for key in ("Yapılandırma yüklendi.", "Tüm dosyalar doğrulandı."):
            if line.endswith("] " + key):
                stamps[key] = datetime.datetime.fromisoformat(line[1:line.index("]")])
    return (stamps["Tüm dosyalar doğrulandı."] - stamps["Yapılandırma yüklendi."]).total_seconds()


def report(label, count, wall, loop, cpu, peak, samples, peer, peer_name="curl, same files,"
           " one process"):
    print(label)
    print("    ours: process %.1f s (with the window's fade-in and the 2 s pause before exit),"
          " file loop %.1f s = %.3f ms per %s; %.1f CPU-s, peak RSS %.1f MiB"
          % (wall, loop, 1000 * loop / count,
             "downloaded file" if "curl" in peer_name else "entry", cpu, peak / 1024))
    if samples:
        picks = [samples[min(len(samples) - 1, int(len(samples) * q))] for q in
                 (0.1, 0.25, 0.5, 0.75, 0.95)]
        print("    RSS through the run (s: MiB): " +
              ", ".join("%.1f: %.1f" % (t, kib / 1024) for t, kib in picks))
    print("    %s: %.2f s wall, %.2f CPU-s, peak RSS %.1f MiB"
          % (peer_name, peer[0], peer[1], peer[2] / 1024))
    print("    time ratio ours/%s: %.2f (file loop), %.2f (process)"
          % (peer_name.split(",")[0].split(" ")[0], loop / peer[0], wall / peer[0]))


def scenario(program, server, tmp, cacert, name, manifest_entries, download, prefill):
    """One run: `prefill` entries are placed beforehand, `download` are fetched by the run."""
    data = os.path.join(tmp, "data_" + name)
    shutil.rmtree(data, ignore_errors=True)
    work = os.path.join(data, "Velmorant", "Pelvoro - Dervo ERP")
    release = os.path.join(server.root, name)
    for e in prefill:
        target = os.path.join(work, e["path"], e["name"])
        os.makedirs(os.path.dirname(target), exist_ok=True)
        os.link(os.path.join(release, e["path"], e["name"]), target)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_DATA_HOME=data,
               SSL_CERT_FILE=cacert,
               PELVORO_MANIFEST_URL=server.url("manifests/%s.json" % name))
    env.pop("SSL_CERT_DIR", None)
    wall, cpu, peak, samples = run_program(program, env)
    verify(work, manifest_entries)
    with open(os.path.join(work, "updater.log"), encoding="utf-8") as f:
        log = f.read()
    loop = file_loop_seconds(log)
    downloaded = log.count(" indirildi.\n")
    current = log.count(" güncel.\n")
    if downloaded != len(download) or current != len(prefill):
        raise RuntimeError("log shows %d downloaded and %d current, expected %d and %d"
                           % (downloaded, current, len(download), len(prefill)))
    if download:
        peer = curl_peer(tmp, download, cacert, name)
    else:
        peer = measured(["find", work, "-type", "f", "-printf", "%s\n"],
                        stdout_file=os.path.join(tmp, "find.out"))[:3]
    shutil.rmtree(data, ignore_errors=True)
    return wall, loop, cpu, peak, samples, peer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(REPO, "build"))
    parser.add_argument("--files", type=int, default=20000)
    parser.add_argument("--entries", type=int, default=100000)
    parser.add_argument("--only", default="123")
    args = parser.parse_args()

    program = os.path.join(args.build, "velmorant_updater")
    if not os.access(program, os.X_OK):
        sys.exit("build the project first: %s is missing" % program)
    tmp = tempfile.mkdtemp(prefix="load-bench-")
    server = None
    try:
        server, cacert = start_server(tmp)
        root = server.root
        manifests = os.path.join(root, "manifests")
        if "1" in args.only:
            make_release(os.path.join(root, "scratch"), args.files, 1)
            entries = generate(program, os.path.join(root, "scratch"), server.url("scratch"),
                               os.path.join(manifests, "scratch.json"))
            result = scenario(program, server, tmp, cacert, "scratch", entries, entries, [])
            report("(1) %d files from scratch (manifest %.1f MB)"
                   % (len(entries), os.path.getsize(os.path.join(manifests, "scratch.json")) / 1e6),
                   len(entries), *result)
        if "2" in args.only or "3" in args.only:
            make_release(os.path.join(root, "large"), args.entries, 2)
            entries = generate(program, os.path.join(root, "large"), server.url("large"),
                               os.path.join(manifests, "large.json"))
        if "2" in args.only:
            # Every fifth entry is missing; the application itself is among those in place.
            download = [e for i, e in enumerate(entries) if i % 5 == 1]
            prefill = [e for i, e in enumerate(entries) if i % 5 != 1]
            result = scenario(program, server, tmp, cacert, "large", entries, download, prefill)
            report("(2) %d entries, %d to download (manifest %.1f MB)"
                   % (len(entries), len(download),
                      os.path.getsize(os.path.join(manifests, "large.json")) / 1e6),
                   len(download), *result)
        if "3" in args.only:
            result = scenario(program, server, tmp, cacert, "large", entries, [], entries)
            report("(3) %d entries, all in place" % len(entries), len(entries), *result,
                   peer_name="find over the same files")
    finally:
        if server:
            server.stop()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
