#!/usr/bin/env python3
"""Load: the real updater against a manifest of ENTRIES entries in folders of 200, where every
tenth folder is missing from the work directory and every ninth file of the others too (a fifth
of the entries, 20,000 small files of up to 4 KiB by default); the rest are in place. The run must
download every missing file, leave the others alone, start the application and exit 0.

usage: load_run.py PROGRAM [ENTRIES]      (default: 100000)

Prints the run's time and peak memory for the record; it asserts completion and the end state
only (memory and speed are measured against a peer in bench/load_bench.py).
"""
import hashlib
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "support", "test_https_server.py")
CERTS = os.path.join(HERE, "..", "support", "make_test_certs.sh")
RUN_LIMIT = 900  # seconds; the run takes a small fraction of this even under the sanitizers
PER_FOLDER = 200


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def failure_logged(log):
    """The failure line of the log, once the run has failed (it then waits in its dialog)."""
    try:
        with open(log, "rb") as f:
            f.seek(max(0, os.path.getsize(log) - 4096))
            tail = f.read().decode("utf-8", "replace")
    except OSError:
        return None
    return next((line for line in tail.splitlines() if "] HATA: " in line), None)


def main():
    program = sys.argv[1]
    entries_count = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    tmp = tempfile.mkdtemp(prefix="pelvoro-load-")
    server = None
    try:
        subprocess.run(["bash", CERTS, tmp], check=True, stdout=subprocess.DEVNULL)
        site = os.path.join(tmp, "site")
        work = os.path.join(tmp, "data", "Velmorant", "Pelvoro - Dervo ERP")
        os.makedirs(work)
        os.makedirs(site)
        shutil.copy("/bin/true", os.path.join(site, "pelvoro2"))
        rng = random.Random(7)
        block = os.urandom(4096)
        entries, missing = [], []
        for i in range(entries_count):
            folder = "modül%04d" % (i // PER_FOLDER)
            name = "dosya%06d.dat" % i
            os.makedirs(os.path.join(site, folder), exist_ok=True)
            download = (i // PER_FOLDER) % 10 == 0 or i % 9 == 0
            data = block[:rng.randint(1, 4096)] if download else b"x"
            with open(os.path.join(site, folder, name), "wb") as f:
                f.write(data)
            entry = {"name": name, "fileSize": len(data), "path": folder,
                     "url": "https://127.0.0.1:{port}/files/%s/%s" % (folder, name)}
            if download:
                entry["sha256"] = hashlib.sha256(data).hexdigest()
                missing.append(entry)
            else:
                os.makedirs(os.path.join(work, folder), exist_ok=True)
                os.link(os.path.join(site, folder, name), os.path.join(work, folder, name))
            entries.append(entry)
        entries.append({"name": "pelvoro2", "fileSize": os.path.getsize(
            os.path.join(site, "pelvoro2")), "path": "",
            "url": "https://127.0.0.1:{port}/files/pelvoro2"})
        missing.append(entries[-1])

        server = subprocess.Popen([sys.executable, SERVER, os.path.join(tmp, "server.pem"),
                                   os.path.join(tmp, "server.key"), site],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        port = int(server.stdout.readline())
        manifest = {"osFileList": [{"os": "linux", "runCommands": [], "fileList": [
            dict(e, url=e["url"].replace("{port}", str(port))) for e in entries]}]}
        with open(os.path.join(site, "files.json"), "w", encoding="utf-8") as f:
            json.dump(manifest, f, ensure_ascii=False, indent=2)
        # The server logs every request; the log is not needed here.
        os.symlink("/dev/null", os.path.join(site, "requests.log"))

        env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                   XDG_DATA_HOME=os.path.join(tmp, "data"),
                   SSL_CERT_FILE=os.path.join(tmp, "ca.pem"),
                   PELVORO_MANIFEST_URL="https://127.0.0.1:%d/files/files.json"
                                        "?ctype=application/json" % port)
        env.pop("SSL_CERT_DIR", None)
        start = time.monotonic()
        process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid == process.pid:
                break
            failed = failure_logged(os.path.join(work, "updater.log"))
            if failed or time.monotonic() - start > RUN_LIMIT:
                process.kill()
                process.wait()
                fail(failed or "the updater did not finish within %d s" % RUN_LIMIT)
            time.sleep(0.2)
        code = os.waitstatus_to_exitcode(status)
        elapsed = time.monotonic() - start
        if code != 0:
            fail("the updater exited %d" % code)

        with open(os.path.join(work, "updater.log"), encoding="utf-8") as f:
            lines = f.read().splitlines()
        downloaded = sum(line.endswith(" indirildi.") for line in lines)
        current = sum(line.endswith(" güncel.") for line in lines)
        if (downloaded, current) != (len(missing), len(entries) - len(missing)):
            fail("log: %d downloaded, %d current; expected %d and %d"
                 % (downloaded, current, len(missing), len(entries) - len(missing)))
        if not lines[-1].endswith("] Güncelleme tamamlandı! Başlatılıyor..."):
            fail("last log line: " + lines[-1])
        for e in entries:
            with open(os.path.join(work, e["path"], e["name"]), "rb") as f:
                got = f.read()
            with open(os.path.join(site, e["path"], e["name"]), "rb") as f:
                if got != f.read():
                    fail("%s/%s differs from the release" % (e["path"], e["name"]))
        leftovers = [os.path.join(d, n) for d, _, names in os.walk(work) for n in names
                     if n.endswith(".part")]
        if leftovers:
            fail("part files left: %s" % leftovers[:5])
        print("PASS: %d entries, %d downloaded, in %.1f s, peak RSS %.0f MiB"
              % (len(entries), len(missing), elapsed, usage.ru_maxrss / 1024))
    finally:
        if server:
            server.stdin.close()
            server.wait(10)
        if not os.environ.get("E2E_KEEP"):
            shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
