"""Rows about the work directory itself: links and FIFOs planted in it, a second updater on it,
a file changed in place, part files that must not clash, and a log that is on disk as it grows."""
import os
import shutil
import signal
import time

from fault_row import check, digest
from fault_rows import download_failed, exc

NOT_FOLDER = "Çalışma klasöründe bağlantı ya da klasör olmayan bir öğe kullanılmaz: "
NOT_FILE = "Hedef normal bir dosya değil (bağlantı ya da aygıt), değiştirilmez: "
NOT_PROGRAM = "Çalıştırılabilir dosya normal bir dosya değil: "
LOCKED = "Bu çalışma klasöründe başka bir güncelleyici çalışıyor: "
DONE = "Güncelleme tamamlandı! Başlatılıyor..."
# Started in place of the application, it would leave launched.txt in the work directory.
SCRIPT = b"#!/bin/sh\necho started >> launched.txt\n"


def outside(r, relative, data=None):
    """A file (or, without data, a folder) of the user's outside the work directory."""
    path = os.path.join(r.tmp, "outside", relative)
    os.makedirs(path if data is None else os.path.dirname(path), exist_ok=True)
    if data is not None:
        with open(path, "wb") as f:
            f.write(data)
    return path


def plant(relative, make):
    """A stage: whatever populate() put at `relative` gives way to what make(r, path) makes."""
    def stage(r):
        path = os.path.join(r.workdir, relative)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        elif os.path.lexists(path):
            os.remove(path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        make(r, path)
    return stage


def link_to(target):
    """Makes a link to what target(r) puts outside."""
    return lambda r, path: os.symlink(target(r), path)


def fifo(r, path):
    os.mkfifo(path)


def plain_file(r, path):
    with open(path, "wb") as f:
        f.write(b"not a folder\n")


def outside_bin(r):
    outside(r, "bin/core.dat", os.urandom(1000))
    return os.path.join(r.tmp, "outside", "bin")


def outside_script(r):
    script = outside(r, "app.sh", SCRIPT)
    os.chmod(script, 0o644)
    return script


def unlisted(name, stage):
    """The entry `name` leaves the manifest, so that only the launch meets what is planted."""
    def both(r):
        r.entries.remove(r.find(name))
        stage(r)
    return both


def planted(stage, end):
    def row(r):
        r.populate()
        stage(r)
        r.start_server()
        r.start_program()
        end(r)
        r.check_files()
    return row


def refused(failure, before=lambda r, failure: ()):
    def end(r):
        text = exc(failure(r))
        r.expect_dialog(text, before(r, text))
    return end


def installed(logged=True):
    return lambda r: r.expect_success(logged=logged)


def bin_refused(r):
    return NOT_FOLDER + os.path.join(r.workdir, "bin")


def core_download_failed(r, failure):
    return ["İndiriliyor: core.dat"] + download_failed("core.dat", failure)


def launch_lines(r, failure):
    return ["Başlatılıyor: " + os.path.join(r.workdir, "pelvoro2"), "Argümanlar: "]


# -- a second updater, a file changed in place, the log after a kill ---------------------------

def two_updaters(r):
    r.find("core.dat")["url"] += "?rate=20000"  # ten seconds of trickling
    r.populate()
    r.start_server()
    first = r.start_program(output="first.txt")
    r.wait_for(lambda: "/files/app/bin/core.dat?rate=20000" in r.requests(),
               "the first run's download of core.dat")
    r.start_program()
    r.expect_dialog(exc(LOCKED + r.workdir), logged=False)
    r.expect_success(logged=False, process=first)
    check(r.log_lines().count(DONE) == 1, "not exactly one run completed")
    r.check_files()


def last_session(r):
    lines = r.log_lines()
    starts = [i for i, line in enumerate(lines) if line.startswith("Session: ")]
    return lines[starts[-1]:] if starts else []


def same_size_changed(r):
    for e in r.entries:
        e["sha256"] = digest(os.path.join(r.app, e["path"], e["name"]))
    r.populate()
    with open(os.path.join(r.workdir, "bin", "core.dat"), "wb") as f:
        f.write(os.urandom(os.path.getsize(os.path.join(r.app, "bin", "core.dat"))))
    r.start_server()
    r.start_program()
    r.expect_success()
    r.start_program(output="second.txt")
    r.expect_success()
    stale = [e["name"] for e in r.entries if "✓ %s güncel." % e["name"] not in last_session(r)]
    check(not stale, "the second run did not find these up to date: %s" % stale)
    r.check_files()


def killed_while_stalled(r):
    r.find("core.dat")["url"] += "?stall=1000"
    r.populate()
    r.start_server()
    r.start_program()
    r.wait_for(lambda: "/files/app/bin/core.dat?stall=1000" in r.requests(),
               "the download of core.dat")
    time.sleep(1)
    os.kill(r.process.pid, signal.SIGKILL)
    r.process.wait(5)
    lines = r.log_lines()
    check(len(lines) > 4 and lines[2].startswith("Session: ") and
          lines[3] == "WorkDir: " + r.workdir, "no session header in the log: %r" % lines[:5])
    check("İndiriliyor: core.dat" in lines, "the log lacks the download's line: %r" % lines)
    r.check_files()


def killed_run_resumes(r):
    """A run killed in the middle of a download leaves its part file; the next run asks for the
    rest only and the file is whole."""
    r.add_file("buyuk.bin", os.urandom(2 << 20))
    r.entries[-1]["url"] += "?etag=v1&ranges=1&rate=400000"
    r.populate()
    r.start_server()
    r.start_program()
    r.wait_for(lambda: any("buyuk.bin" in path for path in r.requests()), "the download")
    time.sleep(2)
    os.kill(r.process.pid, signal.SIGKILL)
    r.process.wait(5)
    parts = os.path.join(r.workdir, ".updater", "parts")
    held = [os.path.getsize(os.path.join(parts, name)) for name in os.listdir(parts)
            if name.endswith(".part")]
    check(len(held) == 1 and 0 < held[0] < 2 << 20, "part files after the kill: %r" % held)
    r.start_program(output="second.txt")
    r.expect_success()
    r.check_files()
    with open(os.path.join(r.srv, "requests.log"), encoding="utf-8") as f:
        asked = [line.rstrip("\n").split("\t") for line in f if "b%C3%BCy%C3%BCk.bin" in line
                 or "buyuk.bin" in line]
    check(len(asked) == 2 and asked[1][2:] == ["bytes=%d-" % held[0], '"v1"'],
          "requests for the file: %r" % asked)
    resumed = "Kaldığı yerden devam ediliyor: buyuk.bin (%d bayt alınmıştı)" % held[0]
    check(resumed in last_session(r), "no line %r in the second session" % resumed)
    check(not os.listdir(parts), "part files left: %s" % os.listdir(parts))


# -- part files that cannot clash with listed files or outgrow a name ---------------------------

def listed_part_file(r):
    # Listed and up to date before core.dat is downloaded beside it.
    r.add_file("bin/core.dat.part", os.urandom(5000))
    r.entries.insert(1, r.entries.pop())
    r.populate()
    shutil.copy(os.path.join(r.app, "bin", "core.dat.part"), os.path.join(r.workdir, "bin"))
    r.start_server()
    r.start_program()
    r.expect_success()
    r.check_files()


def long_name(length):
    """A name of `length` bytes; 251 and more left no room for a ".part" ending beside it."""
    def row(r):
        name = "ş" * ((length - 4) // 2) + "x" * (length % 2) + ".bin"
        check(len(name.encode()) == length, "the name has %d bytes" % len(name.encode()))
        r.add_file(name, os.urandom(1000))
        r.populate()
        r.start_server()
        r.start_program()
        r.expect_success()
        r.check_files()
    return row


WORKDIR_ROWS = {
    "link_folder_on_path": planted(plant("bin", link_to(outside_bin)), refused(bin_refused)),
    "file_as_folder_on_path": planted(plant("bin", plain_file), refused(bin_refused)),
    "link_target": planted(
        plant("bin/core.dat", link_to(lambda r: outside(r, "core.dat", os.urandom(1000)))),
        refused(lambda r: NOT_FILE + os.path.join(r.workdir, "bin", "core.dat"),
                core_download_failed)),
    "link_log": planted(plant("updater.log", link_to(lambda r: outside(r, "log.txt", b"mine\n"))),
                        installed(logged=False)),
    "fifo_log": planted(plant("updater.log", fifo), installed(logged=False)),
    "link_executable": planted(unlisted("pelvoro2", plant("pelvoro2", link_to(outside_script))),
                               refused(lambda r: NOT_PROGRAM + os.path.join(r.workdir, "pelvoro2"),
                                       launch_lines)),
    "link_part_file": planted(
        plant("bin/core.dat.part", link_to(lambda r: outside(r, "part", b"mine\n"))), installed()),
    "fifo_part_file": planted(plant("bin/core.dat.part", fifo), installed()),
    "two_updaters": two_updaters,
    "same_size_changed": same_size_changed,
    "log_written_as_it_goes": killed_while_stalled,
    "listed_part_file": listed_part_file,
    "killed_run_resumes": killed_run_resumes,
    "name_255_bytes": long_name(255),
}
