"""One run of the real updater against a loopback HTTPS server, and the checks of its end state."""
import datetime
import hashlib
import json
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "support", "test_https_server.py")
RELEASE = os.path.join(HERE, "..", "ui", "sample_release.sh")
WAIT_LIMIT = 20.0  # seconds for the program to reach its end state
ALIVE_AFTER = 3.0  # seconds the dialog must stay open by itself
SKIPPED = 77  # the exit code ctest is told means "skipped"
STAMP = re.compile(r"^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?\] ")
OLD_SESSION = "\n" + "═" * 50 + "\nSession: 2020-01-01T00:00:00.000  |  OS: linux\n"


class RowFailed(Exception):
    pass


class RowSkipped(Exception):
    """The machine cannot stage this fault (no mount permission, a missing tool)."""


def check(condition, message):
    if not condition:
        raise RowFailed(message)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def describe(path):
    """A file's content as its digest, a link as its target, a folder as None; other kinds of
    file (a FIFO, a socket) by their kind alone, since opening them could block."""
    mode = os.lstat(path).st_mode
    if stat.S_ISLNK(mode):
        return os.readlink(path)
    if stat.S_ISDIR(mode):
        return None
    return digest(path) if stat.S_ISREG(mode) else "kind %o" % stat.S_IFMT(mode)


def tree(root, skip=None):
    """Every path below root (files, folders, links, FIFOs), without following links."""
    found = {}
    for folder, dirs, files in os.walk(root):
        if skip and os.path.abspath(folder) == skip:
            dirs[:] = []
            continue
        for name in dirs + files:
            path = os.path.join(folder, name)
            if skip and os.path.abspath(path) == skip:
                continue
            found[os.path.relpath(path, root)] = describe(path)
    return found


def with_modes(found, root):
    return {relative: (value, os.lstat(os.path.join(root, relative)).st_mode)
            for relative, value in found.items()}


class Row:
    """One run of the program: a release on the server, a work directory with earlier files."""

    def __init__(self, program, name):
        self.program = os.path.abspath(program)  # it runs in the row's folder
        self.name = name
        self.tmp = tempfile.mkdtemp(prefix="pelvoro-e2e-")
        self.home = os.path.join(self.tmp, "home")
        self.workdir = os.path.join(self.home, "data", "Velmorant", "Pelvoro - Dervo ERP")
        self.log = os.path.join(self.workdir, "updater.log")
        self.srv = os.path.join(self.tmp, "site")
        self.app = os.path.join(self.srv, "app")
        self.server = None
        self.process = None
        self.processes = []  # every program started, for close()
        self.outputs = set()  # the files their output went to
        self.cleanups = []  # callables close() runs: extra servers, sockets
        self.mounts = []
        self.escapes = [os.path.join(self.tmp, "escaped.txt"),
                        "/tmp/pelvoro-e2e-escape-%d.txt" % os.getpid()]
        subprocess.run(["bash", "-c", 'source "$0"; make_certs "$1"; make_release "$1"',
                        RELEASE, self.tmp], check=True)
        self.cert = (os.path.join(self.tmp, "server.pem"), os.path.join(self.tmp, "server.key"))
        self.entries = [self.entry(p) for p in
                        ("pelvoro2", "bin/core.dat", "docs/kılavuz/okuyun.txt", "paket.zip")]
        self.manifest_path = "/files/pelvoro2/files.json?ctype=application/json"
        self.manifest = None  # bytes to serve instead of the generated manifest
        self.manifest_os = "linux"

    # -- release and work directory -------------------------------------------------------------

    def entry(self, relative, size=None, url=None):
        folder, name = os.path.split(relative)
        local = os.path.join(self.app, relative)
        return {"name": name, "fileSize": os.path.getsize(local) if size is None else size,
                "path": folder, "url": url or "https://127.0.0.1:{port}/files/app/" + relative}

    def find(self, name):
        return next(e for e in self.entries if e["name"] == name)

    def add_file(self, relative, data):
        local = os.path.join(self.app, relative)
        os.makedirs(os.path.dirname(local), exist_ok=True)
        with open(local, "wb") as f:
            f.write(data)
        self.entries.append(self.entry(relative))

    def populate(self):
        """An earlier installation: an outdated file, an up-to-date one, a file of the user's."""
        files = {"updater.log": OLD_SESSION.encode(),
                 "bin/core.dat": os.urandom(1000),
                 "docs/kılavuz/okuyun.txt": open(os.path.join(
                     self.app, "docs/kılavuz/okuyun.txt"), "rb").read(),
                 "kişisel/notlar.txt": "kendi notlarım\n".encode()}
        for relative, data in files.items():
            path = os.path.join(self.workdir, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)

    def mount(self, options):
        """Puts the work directory on a fresh tmpfs (root ignores permissions, a mount does not)."""
        os.makedirs(self.workdir, exist_ok=True)
        size = options.pop("size", "4m")
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs",
                               self.workdir], capture_output=True, text=True)
        if done.returncode != 0:
            raise RowSkipped("cannot mount a tmpfs here: " + done.stderr.strip())
        self.mounts.append(self.workdir)

    def remount_read_only(self):
        subprocess.run(["mount", "-o", "remount,ro", self.workdir], check=True)

    # -- server and program ---------------------------------------------------------------------

    def start_server(self, cert=None):
        cert = cert or self.cert
        self.server = subprocess.Popen([sys.executable, SERVER, cert[0], cert[1], self.srv],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.port = int(self.server.stdout.readline())
        listing = [{"os": self.manifest_os,
                    "fileList": [dict(e, url=e["url"].replace("{port}", str(self.port)))
                                 for e in self.entries],
                    "runCommands": []}]
        body = self.manifest
        if body is None:
            body = json.dumps({"osFileList": listing}, ensure_ascii=False, indent=2).encode()
        os.makedirs(os.path.join(self.srv, "pelvoro2"), exist_ok=True)
        with open(os.path.join(self.srv, "pelvoro2", "files.json"), "wb") as f:
            f.write(body)

    def start_program(self, manifest_url=None, trust=None, output="out.txt"):
        """Starts the program; a second start (a rerun, a rival instance) keeps the first
        snapshot of the folders, and `output` names the file that takes its output."""
        if not self.processes:
            self.before = tree(self.workdir) if os.path.isdir(self.workdir) else {}
            self.outside = self.outside_state()
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_LOGGING_RULES="pelvoro.ui.info=true",
                   XDG_DATA_HOME=os.path.join(self.home, "data"),
                   SSL_CERT_FILE=trust or os.path.join(self.tmp, "ca.pem"),
                   PELVORO_MANIFEST_URL=manifest_url or
                   "https://127.0.0.1:%d%s" % (self.port, self.manifest_path))
        env.pop("SSL_CERT_DIR", None)
        self.out_path = os.path.join(self.tmp, output)
        self.outputs.add(output)
        with open(self.out_path, "wb") as out:
            self.process = subprocess.Popen([self.program], env=env, stdout=out,
                                            stderr=subprocess.STDOUT, cwd=self.tmp)
        self.processes.append(self.process)
        return self.process

    def start_plain_server(self):
        """The same routes over plain HTTP on another port; it serves the same folder."""
        server = subprocess.Popen([sys.executable, SERVER, "plain", "-", self.srv],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.cleanups.append(lambda: (server.stdin.close(), server.wait(5), server.stdout.close()))
        return int(server.stdout.readline())

    def requests(self):
        """The paths the servers were asked for, in order."""
        path = os.path.join(self.srv, "requests.log")
        if not os.path.exists(path):
            return []
        with open(path, encoding="utf-8") as f:
            return [line.split("\t")[0] for line in f]

    def wait_for(self, condition, what, limit=WAIT_LIMIT):
        deadline = time.monotonic() + limit
        while not condition():
            check(self.process.poll() is None,
                  "the program ended (code %s) before %s" % (self.process.poll(), what))
            check(time.monotonic() < deadline, "no %s within %d s" % (what, limit))
            time.sleep(0.1)

    def output(self):
        with open(self.out_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def dialog_text(self):
        """The text the error dialog showed, as the program traced it (quoted, \\ and \" escaped)."""
        for line in self.output().split("\n"):
            marker = "error dialog shown: "
            if marker in line:
                quoted = line[line.index(marker) + len(marker):]
                check(quoted.startswith('"') and quoted.endswith('"'), "trace line " + line)
                escapes = {"n": "\n", "t": "\t", "r": "\r"}
                return re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), m.group(1)),
                              quoted[1:-1])
        return None

    def log_entries(self):
        """The lines of the sessions after the earlier one, as (time or None, text)."""
        with open(self.log, "rb") as f:
            text = f.read().decode("utf-8")
        check(text.startswith(OLD_SESSION), "the earlier session is no longer at the log's start")
        entries = []
        stamped = False
        for line in text[len(OLD_SESSION):].split("\n")[:-1]:
            match = STAMP.match(line)
            if match:
                when = datetime.datetime.strptime(match.group(0)[1:-2], "%Y-%m-%dT%H:%M:%S.%f")
                entries.append((when, line[match.end():]))
                stamped = True
            elif stamped:
                entries[-1] = (entries[-1][0], entries[-1][1] + "\n" + line)  # several lines
            else:
                entries.append((None, line))
        return entries

    def log_lines(self):
        """The lines of this session, without their timestamps."""
        return [text for _, text in self.log_entries()]

    def seconds_between(self, first, second):
        """Seconds between the log's last line `first` and the line `second` that follows it."""
        entries = self.log_entries()
        texts = [text for _, text in entries]
        check(first in texts, "no log line %r" % first)
        start = len(texts) - 1 - texts[::-1].index(first)
        check(second in texts[start:], "no log line %r after %r" % (second, first))
        end = texts.index(second, start)
        return (entries[end][0] - entries[start][0]).total_seconds()

    # -- end states -----------------------------------------------------------------------------

    def expect_dialog(self, failure, before=(), logged=True, wait_limit=None):
        """The run fails with `failure`: logged, shown, and the program waits in its dialog.

        `failure` is the exact text, or a pattern when part of it is the platform's own wording;
        a callable in `before` makes an expected log line from the text that was shown."""
        wait_limit = wait_limit or WAIT_LIMIT
        deadline = time.monotonic() + wait_limit
        while "error dialog shown" not in self.output():
            check(self.process.poll() is None,
                  "the program ended (code %s) instead of showing the dialog" % self.process.poll())
            check(time.monotonic() < deadline, "no error dialog within %d s" % wait_limit)
            time.sleep(0.1)
        time.sleep(ALIVE_AFTER)
        check(self.process.poll() is None, "the program ended while its dialog was open")
        shown = self.dialog_text()
        if isinstance(failure, re.Pattern):
            check(shown is not None and failure.fullmatch(shown),
                  "dialog text %r does not match %r" % (shown, failure.pattern))
            failure = shown
        check(shown == failure, "dialog text %r, expected %r" % (shown, failure))
        if logged:
            before = [line(failure) if callable(line) else line for line in before]
            expected = before + ["HATA: " + failure, "Error: " + failure]
            tail = self.log_lines()[-len(expected):]
            check(tail == expected, "log tail\n  %r\nexpected\n  %r" % (tail, expected))
        check(not os.path.exists(os.path.join(self.workdir, "launched.txt")),
              "the application was started despite the failure")

    def expect_success(self, logged=True, wait_limit=None, process=None):
        """The run ends with code 0 and every entry equal to the release; `logged` False when
        the log cannot be read back (it is a link or a FIFO, or another run shares it)."""
        wait_limit = wait_limit or WAIT_LIMIT
        try:
            code = (process or self.process).wait(wait_limit)
        except subprocess.TimeoutExpired:
            raise RowFailed("the program did not end within %d s" % wait_limit)
        check(code == 0, "exit code %d" % code)
        if logged:
            lines = self.log_lines()
            check(lines[-1] == "Güncelleme tamamlandı! Başlatılıyor...",
                  "last log line %r" % lines[-1])
            check(not any(line.startswith("HATA: ") for line in lines), "a failure was logged")
        for e in self.entries:
            relative = os.path.join(e["path"], e["name"])
            installed = os.path.join(self.workdir, relative)
            check(os.path.isfile(installed) and not os.path.islink(installed),
                  relative + " is not installed as a file")
            check(digest(installed) == digest(os.path.join(self.app, relative)),
                  relative + " differs from the release")

    def check_files(self):
        """Earlier files are unchanged or wholly the released file; nothing leaked outside."""
        after = tree(self.workdir) if os.path.isdir(self.workdir) else {}
        for relative, old in self.before.items():
            if relative == "updater.log" or old is None:
                continue
            released = os.path.join(self.app, relative)
            allowed = {old}
            if os.path.isfile(released):
                allowed.add(digest(released))
            check(after.get(relative) in allowed, relative + " was changed in part or removed")
        outside = self.outside_state()
        ignored = {"site/requests.log"} | self.outputs
        new = sorted(set(outside) - set(self.outside) - ignored)
        check(not new, "written outside the work directory: %s" % new)
        changed = sorted(name for name in set(self.outside) - ignored
                         if outside.get(name) != self.outside[name])
        check(not changed, "changed or removed outside the work directory: %s" % changed)
        for path in self.escapes:
            check(not os.path.lexists(path), "written outside the work directory: " + path)

    def outside_state(self):
        """Every path outside the work directory with its content and mode."""
        return with_modes(tree(self.tmp, skip=os.path.abspath(self.workdir)), self.tmp)

    def close(self):
        for cleanup in self.cleanups:
            try:
                cleanup()
            except (OSError, subprocess.TimeoutExpired):
                pass
        for child in self.processes + [self.server]:
            if child and child.poll() is None:
                if child is self.server:
                    child.stdin.close()
                else:
                    child.send_signal(signal.SIGTERM)
                try:
                    child.wait(5)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait(5)
        if self.server:
            self.server.stdout.close()
        for point in self.mounts:
            subprocess.run(["umount", point], check=False)
        for path in self.escapes:
            if os.path.lexists(path):
                os.remove(path)
        if not os.environ.get("E2E_KEEP"):
            shutil.rmtree(self.tmp, ignore_errors=True)
