#!/usr/bin/env python3
"""Download benchmarks of the update engine against nginx over HTTPS, with curl as the peer.

  (a) 300 files of 8 KiB through a relay that adds a set delay each way (40 ms round trip by
      default): total time ours / `curl --parallel --parallel-max 8`, and curl one by one
  (b) 2,000 files of 8 KiB on loopback: total time ours/curl (one curl process, one connection,
      sequential)
  (c) one large file to disk with its sha256: transfer throughput ours/curl, CPU seconds per GiB,
      peak memory
  (d) a 256 MiB download killed at 60 % and run again: the share of the file sent again
  (e) the check phase with 100,000 up-to-date entries: time to "Tüm dosyalar doğrulandı.",
      with `find` over the same files as the peer

Starts its own nginx on 127.0.0.1 with its own configuration and throwaway CA (installing the
Debian package when missing) and stops it by PID. Runs ours and the peer alternately.

  bench/download_bench.py [--build build] [--rounds 3] [--big-mib 1024] [--only abcde]
                          [--no-sha256] [--rtt-ms 40] [--http2]
"""
import argparse
import hashlib
import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)


def ensure_nginx():
    for candidate in ("nginx", "/usr/sbin/nginx"):
        found = shutil.which(candidate)
        if found:
            return found
    subprocess.run(["apt-get", "-o", "DPkg::Lock::Timeout=600", "install", "-y",
                    "--no-install-recommends", "nginx"], check=True,
                   env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
    # The package starts a system instance; ours runs on its own port, so it is left alone.
    return shutil.which("nginx") or "/usr/sbin/nginx"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def proc_status_kib(pid, field):
    """A memory figure of the process from /proc (VmHWM: peak resident, VmRSS: resident now),
    in KiB, or 0 once the process is gone."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def measured(command, env=None, stdout_file=None, on_sample=None, limit=1800):
    """Runs `command`; returns wall seconds, CPU seconds, peak RSS in KiB and its output.

    The peak is sampled from /proc while the process runs: the ru_maxrss that wait4 reports
    would include the memory of this Python process, which the child shares until its exec."""
    out = open(stdout_file, "w+") if stdout_file else subprocess.PIPE
    start = time.perf_counter()
    process = subprocess.Popen(command, env=env, stdout=out, stderr=subprocess.PIPE, text=True)
    peak = 0
    delay = 0.002
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid == process.pid:
            break
        peak = max(peak, proc_status_kib(process.pid, "VmHWM"))
        if on_sample:
            on_sample(time.perf_counter() - start, process.pid)
        if time.perf_counter() - start > limit:
            process.kill()
            process.wait()
            raise RuntimeError("%s did not finish within %d s" % (command[0], limit))
        time.sleep(delay)
        delay = min(delay * 2, 0.05)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if stdout_file:
        out.seek(0)
        text = out.read()
        out.close()
    else:
        text = process.stdout.read()
    errors = process.stderr.read()
    if process.returncode != 0:
        raise RuntimeError("%s failed (%d): %s %s" % (command[0], process.returncode, text, errors))
    return wall, usage.ru_utime + usage.ru_stime, peak, text


def events(text):
    result = {}
    for line in text.splitlines():
        parts = line.split(" ", 1)
        if len(parts) == 2:
            result[parts[0]] = parts[1]
    if "failure" in result:
        raise RuntimeError("update run failed: " + result["failure"])
    return result


def write_manifest(path, entries):
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"osFileList": [{"os": "linux", "fileList": entries, "runCommands": []}]}, f)


def place_application(work):
    os.makedirs(work, exist_ok=True)
    shutil.copy("/bin/true", os.path.join(work, "pelvoro2"))


class Nginx:
    def __init__(self, nginx, root, certs, prefix, http2=False):
        self.port = free_port()
        os.makedirs(prefix, exist_ok=True)
        conf = os.path.join(prefix, "nginx.conf")
        with open(conf, "w") as f:
            f.write("""
worker_processes 1;
daemon off;
user root;
pid %(p)s/nginx.pid;
error_log %(p)s/error.log;
events { worker_connections 256; }
http {
    log_format sent '$request_uri $status $body_bytes_sent "$http_range"';
    access_log %(p)s/access.log sent;
    sendfile on;
    keepalive_requests 100000;
    client_body_temp_path %(p)s/body;
    proxy_temp_path %(p)s/proxy;
    fastcgi_temp_path %(p)s/fastcgi;
    uwsgi_temp_path %(p)s/uwsgi;
    scgi_temp_path %(p)s/scgi;
    types { application/json json; }
    default_type application/octet-stream;
    server {
        listen 127.0.0.1:%(port)d ssl%(h2)s;
        ssl_certificate %(c)s/server.pem;
        ssl_certificate_key %(c)s/server.key;
        root %(root)s;
    }
}
""" % {"p": prefix, "port": self.port, "c": certs, "root": root,
       "h2": " http2" if http2 else ""})
        self.access_log = os.path.join(prefix, "access.log")
        self.process = subprocess.Popen([nginx, "-p", prefix, "-c", conf])
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.port), 0.1).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("nginx did not start")

    def url(self, path):
        return "https://127.0.0.1:%d/%s" % (self.port, path)

    def stop(self):
        self.process.send_signal(signal.SIGQUIT)
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def start_server(tmp, http2=False):
    """nginx (installed when missing) on 127.0.0.1 with a throwaway CA, serving tmp/www over
    HTTPS. Returns the server (its `root` is the served folder) and the CA file to trust."""
    nginx = ensure_nginx()
    certs = os.path.join(tmp, "certs")
    subprocess.run(["bash", os.path.join(REPO, "tests/support/make_test_certs.sh"), certs],
                   check=True, stdout=subprocess.DEVNULL)
    root = os.path.join(tmp, "www")
    os.makedirs(root)
    server = Nginx(nginx, root, certs, os.path.join(tmp, "nginx"), http2)
    server.root = root
    print("nginx %d on 127.0.0.1:%d, %d CPUs (shared machine: figures vary with other load)"
          % (server.process.pid, server.port, os.cpu_count()))
    return server, os.path.join(certs, "ca.pem")


def median(values):
    return statistics.median(values)


def bench_large(server, tmp, driver, env, rounds, size, with_sha256):
    www = os.path.join(server.root, "big.bin")
    with open(www, "wb") as f:
        f.truncate(size)
    entry = {"name": "big.bin", "fileSize": size, "path": "", "url": server.url("big.bin")}
    if with_sha256:
        # As the generator writes it: the run then also hashes what it receives.
        digest = hashlib.sha256()
        with open(www, "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                digest.update(block)
        entry["sha256"] = digest.hexdigest()
    write_manifest(os.path.join(server.root, "big.json"), [entry])
    work = os.path.join(tmp, "work_a")
    place_application(work)
    curl_out = os.path.join(tmp, "curl_a.bin")
    ours, peer = [], []
    for _ in range(rounds):
        target = os.path.join(work, "big.bin")
        if os.path.exists(target):
            os.remove(target)
        wall, cpu, rss, text = measured([driver, server.url("big.json"), work], env=env)
        e = events(text)
        transfer = float(e["files_verified"]) - float(e["first_download_started"])
        ours.append((transfer, wall, cpu, rss))
        if os.path.exists(curl_out):
            os.remove(curl_out)
        wall, cpu, rss, text = measured(["curl", "-sS", "--fail", "--cacert", env["SSL_CERT_FILE"],
                                         "-o", curl_out, "-w", "%{time_total}",
                                         server.url("big.bin")])
        peer.append((float(text), wall, cpu, rss))
    gib = size / 2**30
    mib = size / 2**20
    o_t, c_t = median([r[0] for r in ours]), median([r[0] for r in peer])
    print("(c) %.0f MiB to disk%s, %d rounds, medians"
          % (mib, ", manifest with sha256" if with_sha256 else "", rounds))
    print("    ours: %.1f MiB/s (transfer %.2f s, process %.2f s), CPU %.2f s/GiB, peak RSS %.1f MiB"
          % (mib / o_t, o_t, median([r[1] for r in ours]), median([r[2] for r in ours]) / gib,
             max(r[3] for r in ours) / 1024))
    print("    curl: %.1f MiB/s (transfer %.2f s, process %.2f s), CPU %.2f s/GiB, peak RSS %.1f MiB"
          % (mib / c_t, c_t, median([r[1] for r in peer]), median([r[2] for r in peer]) / gib,
             max(r[3] for r in peer) / 1024))
    print("    throughput ratio ours/curl: %.2f  (target >= 1.0, <= 1.5 CPU-s/GiB, peak < 64 MiB)"
          % (c_t / o_t))
    os.remove(www)


def bench_small(server, tmp, driver, env, rounds, count):
    folder = os.path.join(server.root, "small")
    os.makedirs(folder, exist_ok=True)
    entries = []
    block = os.urandom(8192)
    for i in range(count):
        name = "f%05d.bin" % i
        with open(os.path.join(folder, name), "wb") as f:
            f.write(block)
        entries.append({"name": name, "fileSize": 8192, "path": "small",
                        "url": server.url("small/" + name)})
    write_manifest(os.path.join(server.root, "small.json"), entries)
    work = os.path.join(tmp, "work_b")
    place_application(work)
    curl_dir = os.path.join(tmp, "curl_b")
    config = os.path.join(tmp, "curl_b.cfg")
    with open(config, "w") as f:
        for e in entries:
            f.write('url = "%s"\noutput = "%s/%s"\n' % (e["url"], curl_dir, e["name"]))
    ours, ours_loop, peer = [], [], []
    for _ in range(rounds):
        shutil.rmtree(os.path.join(work, "small"), ignore_errors=True)
        wall, _, _, text = measured([driver, server.url("small.json"), work], env=env)
        e = events(text)
        ours.append(wall)
        ours_loop.append(float(e["files_verified"]) - float(e["manifest_loaded"]))
        shutil.rmtree(curl_dir, ignore_errors=True)
        os.makedirs(curl_dir)
        wall, _, _, _ = measured(["curl", "-sS", "--fail", "--cacert", env["SSL_CERT_FILE"],
                                  "-K", config])
        peer.append(wall)
    print("(b) %d files of 8 KiB on loopback, %d rounds, medians" % (count, rounds))
    print("    ours: process %.2f s (file loop alone %.2f s); curl (one process, one connection,"
          " sequential): %.2f s" % (median(ours), median(ours_loop), median(peer)))
    print("    time ratio ours/curl: %.2f (process), %.2f (file loop)  (target <= 1.0)"
          % (median(ours) / median(peer), median(ours_loop) / median(peer)))


def small_files(server, folder, count):
    """`count` files of 8 KiB below the served folder; their manifest entries."""
    os.makedirs(os.path.join(server.root, folder), exist_ok=True)
    entries = []
    block = os.urandom(8192)
    for i in range(count):
        name = "f%05d.bin" % i
        with open(os.path.join(server.root, folder, name), "wb") as f:
            f.write(block)
        entries.append({"name": name, "fileSize": 8192, "path": folder})
    return entries


def bench_relay(server, tmp, driver, env, rounds, count, rtt_ms):
    relay_port = free_port()
    relay = subprocess.Popen([sys.executable, os.path.join(HERE, "delay_relay.py"),
                              str(relay_port), "127.0.0.1", str(server.port), str(rtt_ms / 2)],
                             stdout=subprocess.PIPE, text=True)
    try:
        relay.stdout.readline()
        base = "https://127.0.0.1:%d/" % relay_port
        entries = small_files(server, "relay", count)
        for e in entries:
            e["url"] = base + "relay/" + e["name"]
        write_manifest(os.path.join(server.root, "relay.json"), entries)
        work = os.path.join(tmp, "work_relay")
        place_application(work)
        curl_dir = os.path.join(tmp, "curl_relay")
        config = os.path.join(tmp, "curl_relay.cfg")
        with open(config, "w") as f:
            for e in entries:
                f.write('url = "%s"\noutput = "%s/%s"\n' % (e["url"], curl_dir, e["name"]))
        curl = ["curl", "-sS", "--fail", "--cacert", env["SSL_CERT_FILE"], "-K", config]
        ours, loop, parallel, serial = [], [], [], []
        for _ in range(rounds):
            shutil.rmtree(os.path.join(work, "relay"), ignore_errors=True)
            shutil.rmtree(os.path.join(work, ".updater"), ignore_errors=True)
            wall, _, _, text = measured([driver, base + "relay.json", work], env=env)
            e = events(text)
            ours.append(wall)
            loop.append(float(e["files_verified"]) - float(e["manifest_loaded"]))
            for runs, extra in ((parallel, ["--parallel", "--parallel-max", "8"]), (serial, [])):
                shutil.rmtree(curl_dir, ignore_errors=True)
                os.makedirs(curl_dir)
                wall, _, _, _ = measured(curl[:-2] + extra + curl[-2:])
                runs.append(wall)
        print("(a) %d files of 8 KiB through the relay, %d ms round trip, %d rounds, medians"
              % (count, rtt_ms, rounds))
        print("    ours: process %.2f s (file loop alone %.2f s; the process also fetches the "
              "manifest through the relay)" % (median(ours), median(loop)))
        print("    curl --parallel --parallel-max 8: %.2f s; curl one by one: %.2f s"
              % (median(parallel), median(serial)))
        print("    time ratio ours/curl-parallel: %.2f (process), %.2f (file loop)  (target <= 1.2)"
              "; ours/curl one by one: %.2f"
              % (median(ours) / median(parallel), median(loop) / median(parallel),
                 median(ours) / median(serial)))
    finally:
        relay.terminate()
        relay.wait(10)


def bench_resume(server, tmp, driver, env, size, cut=0.6):
    www = os.path.join(server.root, "resume.bin")
    with open(www, "wb") as f:
        block = os.urandom(1 << 20)
        for _ in range(size >> 20):
            f.write(block)
    digest = hashlib.sha256()
    with open(www, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    write_manifest(os.path.join(server.root, "resume.json"),
                   [{"name": "resume.bin", "fileSize": size, "path": "",
                     "url": server.url("resume.bin"), "sha256": digest.hexdigest()}])
    work = os.path.join(tmp, "work_resume")
    place_application(work)
    parts = os.path.join(work, ".updater", "parts")
    process = subprocess.Popen([driver, server.url("resume.json"), work], env=env,
                               stdout=subprocess.DEVNULL)
    held = 0
    deadline = time.monotonic() + 300
    while held < cut * size and process.poll() is None and time.monotonic() < deadline:
        if os.path.isdir(parts):
            held = max([os.path.getsize(os.path.join(parts, n)) for n in os.listdir(parts)
                        if n.endswith(".part")] or [0])
        time.sleep(0.001)
    process.kill()
    process.wait()
    # nginx logs the cut request once it notices the closed connection: wait for that line, so
    # that it is not counted as sent again.
    for _ in range(100):
        with open(server.access_log) as f:
            lines = f.readlines()
        if any("resume.bin" in line for line in lines):
            break
        time.sleep(0.05)
    before = len(lines)
    wall, _, _, text = measured([driver, server.url("resume.json"), work], env=env)
    events(text)
    with open(server.access_log) as f:
        again = [line.split() for line in f.readlines()[before:] if "resume.bin" in line]
    sent = sum(int(fields[2]) for fields in again)
    with open(os.path.join(work, "resume.bin"), "rb") as f:
        whole = hashlib.sha256()
        for block in iter(lambda: f.read(1 << 20), b""):
            whole.update(block)
    print("(d) %d MiB, killed with %.1f %% in its part file, run again (%.2f s)"
          % (size >> 20, 100.0 * held / size, wall))
    print("    sent again: %d bytes = %.1f %% of the file (target <= 45 %%); requests %s; "
          "file %s" % (sent, 100.0 * sent / size, [" ".join(a[1:]) for a in again],
                       "whole" if whole.hexdigest() == digest.hexdigest() else "WRONG"))
    os.remove(www)


def bench_check(server, tmp, driver, env, rounds, count):
    """Every entry carries its sha256: a cold check (no index) hashes each file, a warm one
    trusts the index for files that did not change since."""
    work = os.path.join(tmp, "work_c")
    place_application(work)
    entries = []
    digest = hashlib.sha256(b"x").hexdigest()
    for i in range(count):
        folder = "d%03d" % (i // 1000)
        name = "f%06d.txt" % i
        os.makedirs(os.path.join(work, folder), exist_ok=True)
        with open(os.path.join(work, folder, name), "wb") as f:
            f.write(b"x")
        entries.append({"name": name, "fileSize": 1, "path": folder,
                        "url": server.url("unused/" + name), "sha256": digest})
    write_manifest(os.path.join(server.root, "check.json"), entries)

    def check_once():
        log = os.path.join(work, "updater.log")
        if os.path.exists(log):
            os.remove(log)
        _, _, _, text = measured([driver, server.url("check.json"), work], env=env)
        e = events(text)
        return float(e["files_verified"]) - float(e["manifest_loaded"])

    cold, warm, hash_peer, find_peer = [], [], [], []
    index = os.path.join(work, ".updater", "index")
    for _ in range(rounds):
        if os.path.exists(index):
            os.remove(index)
        subprocess.run(["sync"], check=True)
        cold.append(check_once())
        warm.append(check_once())
        wall, _, _, _ = measured(["bash", "-c", 'find "$0" -type f -name "f*.txt" -print0 | '
                                  'xargs -0 sha256sum', work],
                                 stdout_file=os.path.join(tmp, "sha.out"))
        hash_peer.append(wall)
        wall, _, _, _ = measured(["find", work, "-type", "f", "-printf", "%s\n"],
                                 stdout_file=os.path.join(tmp, "find.out"))
        find_peer.append(wall)
    print("(e) check phase, %d up-to-date entries with sha256, %d rounds, medians "
          "(manifest parsed -> all verified)" % (count, rounds))
    print("    cold (no index, every file hashed): %.3f s; find | xargs sha256sum %.3f s; "
          "ratio %.2f" % (median(cold), median(hash_peer), median(cold) / median(hash_peer)))
    print("    warm (index):                       %.3f s; find -printf %%s %.3f s; "
          "ratio %.2f  (target: under 1 s)"
          % (median(warm), median(find_peer), median(warm) / median(find_peer)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(REPO, "build"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--big-mib", type=int, default=1024)
    parser.add_argument("--small", type=int, default=2000)
    parser.add_argument("--entries", type=int, default=100000)
    parser.add_argument("--only", default="abcde")
    parser.add_argument("--relay-files", type=int, default=300)
    parser.add_argument("--rtt-ms", type=int, default=40)
    parser.add_argument("--resume-mib", type=int, default=256)
    parser.add_argument("--http2", action="store_true", help="nginx offers HTTP/2 too")
    parser.add_argument("--no-sha256", action="store_true",
                        help="(a) without a digest in the manifest: size check only")
    args = parser.parse_args()

    driver = os.path.join(args.build, "bench", "updater_bench_driver")
    if not os.access(driver, os.X_OK):
        sys.exit("build the project first: %s is missing" % driver)
    tmp = tempfile.mkdtemp(prefix="download-bench-")
    server = None
    try:
        server, cacert = start_server(tmp, args.http2)
        env = dict(os.environ, SSL_CERT_FILE=cacert)
        env.pop("SSL_CERT_DIR", None)
        if "a" in args.only:
            bench_relay(server, tmp, driver, env, args.rounds, args.relay_files, args.rtt_ms)
        if "b" in args.only:
            bench_small(server, tmp, driver, env, args.rounds, args.small)
        if "c" in args.only:
            bench_large(server, tmp, driver, env, args.rounds, args.big_mib * 2**20,
                        not args.no_sha256)
        if "d" in args.only:
            bench_resume(server, tmp, driver, env, args.resume_mib << 20)
        if "e" in args.only:
            bench_check(server, tmp, driver, env, args.rounds, args.entries)
    finally:
        if server:
            server.stop()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
